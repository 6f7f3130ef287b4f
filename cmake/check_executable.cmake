# Checks what Windows and a user see of a built program before it runs:
#   cmake -DEXE=program.exe -DPROGRAM=stub|packer -DPROCESSOR=i686|x86_64 -DOBJDUMP=...
#         -DWINDRES=... [-DVERSION=x.y.z] [-DMAX_SIZE=bytes] -P check_executable.cmake
# Either program: a PE32 image for i386 (PE32+ for x86-64 on the 64-bit build),
# large-address-aware, that imports only system DLLs, whose manifest declares
# Windows 7 and makes UTF-8 the process's ANSI code page (activeCodePage), no
# larger than MAX_SIZE bytes when given.
# The stub: a GUI-subsystem, stripped program whose manifest asks for
# administrator rights without UI access, with an application icon and a
# version record that names the product and its VERSION.
# The packer: a console program whose manifest asks for no more rights than
# its user has (asInvoker), without UI access.

get_filename_component(program "${EXE}" NAME)

function(require text pattern what)
    string(REGEX MATCH "${pattern}" found "${text}")
    if(NOT found)
        message(SEND_ERROR "${program} ${what}")
        set_property(GLOBAL PROPERTY check_failed TRUE)
    endif()
endfunction()

function(run_tool output_variable)
    execute_process(COMMAND ${ARGN} OUTPUT_VARIABLE output ERROR_VARIABLE errors
                    RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${ARGN} failed (${result}): ${errors}")
    endif()
    set(${output_variable} "${output}" PARENT_SCOPE)
endfunction()

run_tool(headers "${OBJDUMP}" -p "${EXE}")
if(PROCESSOR STREQUAL "i686")
    set(image "PE32 for i386")
    require("${headers}" "file format pei-i386" "is not an i386 image")
    require("${headers}" "Magic[\t ]+010b[\t ]+\\(PE32\\)" "is not a PE32 image")
else()
    set(image "PE32+ for x86-64")
    require("${headers}" "file format pei-x86-64" "is not an x86-64 image")
    require("${headers}" "Magic[\t ]+020b[\t ]+\\(PE32\\+\\)" "is not a PE32+ image")
endif()
if(PROGRAM STREQUAL "stub")
    require("${headers}" "Subsystem[\t ]+00000002" "is not a GUI-subsystem program")
    set(subsystem "GUI subsystem")
else()
    require("${headers}" "Subsystem[\t ]+00000003" "is not a console program")
    set(subsystem "console subsystem")
endif()
require("${headers}" "large address aware" "is not large-address-aware")

string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${headers}")
foreach(import IN LISTS imports)
    string(REPLACE "DLL Name: " "" dll "${import}")
    string(TOLOWER "${dll}" dll)
    if(NOT dll MATCHES "^(kernel32|user32|shell32|advapi32|msvcrt)\\.dll$")
        message(SEND_ERROR "${program} imports ${dll}, which Windows does not ship")
        set_property(GLOBAL PROPERTY check_failed TRUE)
    endif()
endforeach()

# Windows 7 without its update lacks SetDefaultDllDirectories: the stub looks
# it up at run time, and an import of it would keep the stub from starting.
if(headers MATCHES "SetDefaultDllDirectories")
    message(SEND_ERROR "${program} imports SetDefaultDllDirectories, which Windows 7 may lack")
    set_property(GLOBAL PROPERTY check_failed TRUE)
endif()

run_tool(resources "${WINDRES}" -i "${EXE}" -O rc)
require("${resources}" "supportedOS Id=\"\"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}\"\""
        "has a manifest that does not declare Windows 7")
require("${resources}"
        "<activeCodePage xmlns=\"\"http://schemas\\.microsoft\\.com/SMI/2019/WindowsSettings\"\">UTF-8</activeCodePage>"
        "has a manifest that does not make UTF-8 its ANSI code page")
if(PROGRAM STREQUAL "stub")
    run_tool(symbols "${OBJDUMP}" -t "${EXE}")
    require("${symbols}" "no symbols" "is not stripped")
    require("${resources}" "level=\"\"requireAdministrator\"\" uiAccess=\"\"false\"\""
            "has a manifest that does not ask for administrator rights without UI access")
    require("${resources}" "Type: group icon" "has no application icon")
    require("${resources}" "VALUE \"ProductName\", \"Stubra\"" "has a version record that does not name Stubra")
    string(REPLACE "." "\\." version_pattern "${VERSION}")
    require("${resources}" "VALUE \"ProductVersion\", \"${version_pattern}\""
            "has a version record without version ${VERSION}")
    set(resource_names "manifest, icon and version record")
else()
    require("${resources}" "level=\"\"asInvoker\"\" uiAccess=\"\"false\"\""
            "has a manifest that asks for other rights than its user's, or for UI access")
    set(resource_names "manifest")
endif()

file(SIZE "${EXE}" size)
if(DEFINED MAX_SIZE AND size GREATER MAX_SIZE)
    message(SEND_ERROR "${program} is ${size} bytes stripped, more than its limit of ${MAX_SIZE}")
    set_property(GLOBAL PROPERTY check_failed TRUE)
endif()

get_property(failed GLOBAL PROPERTY check_failed)
if(NOT failed)
    set(limit "")
    if(DEFINED MAX_SIZE)
        set(limit " (limit ${MAX_SIZE})")
    endif()
    message(STATUS "${program}: ${image}, ${subsystem}, ${resource_names} checked; ${size} bytes${limit}")
endif()
