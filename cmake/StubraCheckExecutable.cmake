# stubra_check_executable(TARGET TEST test_name CHECK target_name [OPTIONS -D...])
# Checks what Windows and a user see of the built program before it runs
# (check_executable.cmake, with the options that say which program it is),
# as the CTest test test_name and as the build target target_name: the
# target serves machines where CTest cannot list the Windows tests because
# Wine cannot run them.
set(stubra_check_executable_script "${CMAKE_CURRENT_LIST_DIR}/check_executable.cmake")

function(stubra_check_executable target)
    cmake_parse_arguments(ARG "" "TEST;CHECK" "OPTIONS" ${ARGN})
    set(command "${CMAKE_COMMAND}" "-DEXE=$<TARGET_FILE:${target}>"
        "-DPROCESSOR=${CMAKE_SYSTEM_PROCESSOR}" "-DOBJDUMP=${CMAKE_OBJDUMP}"
        "-DWINDRES=${CMAKE_RC_COMPILER}" ${ARG_OPTIONS} -P "${stubra_check_executable_script}")
    add_test(NAME ${ARG_TEST} COMMAND ${command})
    add_custom_target(${ARG_CHECK} COMMAND ${command} DEPENDS ${target} VERBATIM)
endfunction()
