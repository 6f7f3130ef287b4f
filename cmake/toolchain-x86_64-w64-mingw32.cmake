# The same tree for 64-bit Windows, for machines that run no 32-bit programs:
# there Wine's 32-bit loader cannot start, and the Windows tests run against
# this build under Wine's 64-bit loader, in a 64-bit prefix. A 64-bit stub is
# no WoW64 process, so IsWow64Process says no there as well.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(STUBRA_MINGW_TRIPLE x86_64-w64-mingw32)
# 64-bit images are large-address-aware by default.
set(STUBRA_WIDTH_LINKER_FLAGS "")
set(STUBRA_WINE_RUN_OPTIONS "--wine64;--no-display;--again-after-wine-crash;${CMAKE_BINARY_DIR}/wine/win64")
include("${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake")
