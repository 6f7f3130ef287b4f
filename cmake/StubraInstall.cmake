# What `cmake --install` puts into the prefix:
#
#   bin/stubra-pack, bin/stubra-pack.exe   the packer of this build
#   share/stubra/stubra.exe                the stub, from the Windows builds
#                                          (component "stub"): data for the
#                                          packer, not a program for PATH
#   share/doc/stubra/                      LICENSE and THIRD-PARTY-NOTICES
#   lib/cmake/Stubra/                      the CMake package (StubraConfig.cmake)
#
# stubra-reg writes only the native layer's registry; it stays out.
include(CMakePackageConfigHelpers)

set(stubra_package_folder lib/cmake/Stubra)

install(TARGETS stubra-pack EXPORT StubraTargets RUNTIME DESTINATION bin)
if(WIN32)
    install(TARGETS stubra RUNTIME DESTINATION share/stubra COMPONENT stub)
endif()
install(FILES LICENSE THIRD-PARTY-NOTICES DESTINATION share/doc/stubra)

install(EXPORT StubraTargets NAMESPACE Stubra:: DESTINATION "${stubra_package_folder}")
configure_package_config_file(cmake/StubraConfig.cmake.in StubraConfig.cmake
    INSTALL_DESTINATION "${stubra_package_folder}")
# The package holds programs only, so a project of any width may use it.
write_basic_package_version_file(StubraConfigVersion.cmake
    COMPATIBILITY SameMinorVersion ARCH_INDEPENDENT)
install(FILES
    "${CMAKE_CURRENT_BINARY_DIR}/StubraConfig.cmake"
    "${CMAKE_CURRENT_BINARY_DIR}/StubraConfigVersion.cmake"
    cmake/StubraPack.cmake
    DESTINATION "${stubra_package_folder}")
