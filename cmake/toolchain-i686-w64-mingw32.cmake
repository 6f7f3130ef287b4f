# The product: 32-bit Windows. Test executables run under Wine's 32-bit
# loader in a 32-bit prefix, where IsWow64Process says no.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(STUBRA_MINGW_TRIPLE i686-w64-mingw32)
# A 32-bit program may use addresses above 2 GiB on 64-bit Windows only if it says so.
set(STUBRA_WIDTH_LINKER_FLAGS -Wl,--large-address-aware)
set(STUBRA_WINE_RUN_OPTIONS "--no-display;--again-after-wine-crash;${CMAKE_BINARY_DIR}/wine/win32")
include("${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake")
