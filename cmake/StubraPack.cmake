# stubra_pack(): packs an installer into the stub as a step of the
# publisher's own build.
#
#   stubra_pack(<target> OUTPUT <file> [STUB <stubra.exe>]
#               [FILE <key> <name> <source>]... [VALUE <key>=<value>]...)
#
# A custom command writes OUTPUT with `stubra-pack build`, and runs again
# whenever the stub, the packer or one of the sources changes; the target
# <target>, built by default, stands for it. Records are stored in the order
# given, FILE and VALUE alike, with the meaning `stubra-pack build` gives
# its --file and --value. STUB defaults to Stubra_STUB, the stub of the
# install the package was found in. A relative STUB or source is taken from
# the current source folder, a relative OUTPUT from the current build folder.
# Every argument reaches the packer as written: an empty key, a ';' or
# brackets in a value, a backslash at its end. Generator expressions in them
# are evaluated (FILE setup setup.exe $<TARGET_FILE:setup>). The packer's
# warnings appear in the build's output.
include_guard(GLOBAL)

# text as a bracket argument, which CMake passes on whole: not split at ';',
# not dropped when empty, no escape or variable evaluated. The newline after
# the opening bracket is one CMake skips, so a text that starts with one
# keeps it.
function(_stubra_pack_bracket_argument text out_variable)
    set(equals "")
    string(FIND "${text}]${equals}" "]${equals}]" early_end)
    while(NOT early_end EQUAL -1)
        string(APPEND equals "=")
        string(FIND "${text}]${equals}" "]${equals}]" early_end)
    endwhile()
    set(${out_variable} "[${equals}[\n${text}]${equals}]" PARENT_SCOPE)
endfunction()

# path made absolute against base, unless it is a generator expression.
function(_stubra_pack_absolute path base out_variable)
    if(NOT path MATCHES "^\\$<")
        cmake_path(ABSOLUTE_PATH path BASE_DIRECTORY "${base}" NORMALIZE)
    endif()
    set(${out_variable} "${path}" PARENT_SCOPE)
endfunction()

# Moves index on to the next argument of stubra_pack() and reads it into
# out_variable; a configuration error when keyword has no more. A macro, so
# that it reads the function's ARGV<n> (ARGC would be the macro's own).
macro(_stubra_pack_take keyword what out_variable)
    math(EXPR index "${index} + 1")
    if(NOT index LESS argument_count)
        message(FATAL_ERROR "stubra_pack(${target}): ${keyword} needs ${what}")
    endif()
    set(${out_variable} "${ARGV${index}}")
endmacro()

function(stubra_pack target)
    set(output "")
    set(stub "${Stubra_STUB}")
    set(records "")
    set(sources "")
    # Each argument is read from ARGV<n>, which holds it as it was written;
    # ARGN and cmake_parse_arguments would drop empty ones and split values
    # at ';'.
    set(argument_count ${ARGC})
    set(index 1)
    while(index LESS argument_count)
        set(keyword "${ARGV${index}}")
        if(keyword STREQUAL "OUTPUT")
            _stubra_pack_take(OUTPUT "<file>" output)
        elseif(keyword STREQUAL "STUB")
            _stubra_pack_take(STUB "<stubra.exe>" stub)
        elseif(keyword STREQUAL "FILE")
            _stubra_pack_take(FILE "<key> <name> <source>" key)
            _stubra_pack_take(FILE "<key> <name> <source>" name)
            _stubra_pack_take(FILE "<key> <name> <source>" source)
            _stubra_pack_absolute("${source}" "${CMAKE_CURRENT_SOURCE_DIR}" source)
            foreach(argument IN ITEMS "--file" "${key}" "${name}" "${source}")
                _stubra_pack_bracket_argument("${argument}" argument)
                string(APPEND records " ${argument}")
            endforeach()
            _stubra_pack_bracket_argument("${source}" source)
            string(APPEND sources " ${source}")
        elseif(keyword STREQUAL "VALUE")
            _stubra_pack_take(VALUE "<key>=<value>" value)
            _stubra_pack_bracket_argument("${value}" value)
            string(APPEND records " --value ${value}")
        else()
            message(FATAL_ERROR "stubra_pack(${target}): unknown argument '${keyword}'; "
                                "expected OUTPUT, STUB, FILE or VALUE")
        endif()
        math(EXPR index "${index} + 1")
    endwhile()
    if(output STREQUAL "")
        message(FATAL_ERROR "stubra_pack(${target}): OUTPUT <file> is missing")
    endif()
    if(stub STREQUAL "")
        message(FATAL_ERROR "stubra_pack(${target}): no stub; give STUB <stubra.exe>, "
                            "or use a Stubra install that has one (Stubra_STUB)")
    endif()

    _stubra_pack_absolute("${output}" "${CMAKE_CURRENT_BINARY_DIR}" output)
    _stubra_pack_absolute("${stub}" "${CMAKE_CURRENT_SOURCE_DIR}" stub)
    cmake_path(GET output FILENAME output_name)
    cmake_path(GET output PARENT_PATH output_folder)
    set(comment "Packing ${output_name}")
    set(cmake "${CMAKE_COMMAND}")
    set(packer "$<TARGET_FILE:Stubra::stubra-pack>")
    foreach(variable IN ITEMS output output_folder stub comment cmake packer)
        _stubra_pack_bracket_argument("${${variable}}" ${variable})
    endforeach()
    cmake_language(EVAL CODE "
        add_custom_command(OUTPUT ${output}
            COMMAND ${cmake} -E make_directory ${output_folder}
            COMMAND ${packer} build --stub ${stub} --output ${output}${records}
            DEPENDS ${packer} ${stub}${sources}
            COMMENT ${comment}
            VERBATIM)
        add_custom_target(\${target} ALL DEPENDS ${output})")
endfunction()
