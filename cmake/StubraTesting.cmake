# stubra_add_test(NAME SOURCES src... [LIBS lib...])
# A GoogleTest executable registered with CTest, each test case its own CTest test.
include(GoogleTest)
enable_testing()

function(stubra_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
    # Natively the registry that tests write to is the build folder's, never
    # the user's own.
    set(environment)
    if(NOT WIN32)
        set(environment PROPERTIES ENVIRONMENT "WIN32_POSIX_REGISTRY=${CMAKE_BINARY_DIR}/test-registry")
    endif()
    # Under Wine the first listing may wait for the test prefix to be made.
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120 ${environment})
endfunction()

# stubra_native_only(WHAT REASON)
# Tests that run in the native build only, because Wine cannot show what they
# check, noted where they are declared. The native build folder's
# native-only-tests.txt holds one "WHAT: REASON" line for each, which the
# Windows half lists among what it did not run (scripts/test-windows.sh).
function(stubra_native_only what reason)
    set_property(GLOBAL APPEND PROPERTY STUBRA_NATIVE_ONLY_TESTS "${what}: ${reason}")
endfunction()

function(stubra_write_native_only_tests)
    get_property(notes GLOBAL PROPERTY STUBRA_NATIVE_ONLY_TESTS)
    list(JOIN notes "\n" text)
    file(WRITE "${CMAKE_BINARY_DIR}/native-only-tests.txt" "${text}\n")
endfunction()
cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL stubra_write_native_only_tests)
