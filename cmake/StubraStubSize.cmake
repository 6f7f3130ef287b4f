# The stub's size on Windows.
#
# The stub is optimised across its translation units at link time, with
# Boost.Filesystem among them: functions that nothing in the stub calls are
# then never compiled into it. The section garbage collection of the
# toolchain files leaves out little of them on i686, where the linker keeps
# every object's unwind table whole and the table names every function of its
# object.
#
# The static libraries the stub links are compiled into objects that carry
# both the intermediate code for that optimisation and ordinary code. Only the
# stub is linked from the intermediate code; every other program (the tests,
# the test helpers) links the ordinary code, built from the same sources with
# the same flags. This toolchain cannot link a program from both kinds of
# object when they share inline functions, and its link-time optimiser stops
# with an internal error on the GoogleTest programs.
#
#   stubra_optimize_at_link_time(target)
#
# Call it once every target is defined, so that it sees all the libraries the
# target links.
if(NOT WIN32)
    function(stubra_optimize_at_link_time target)
    endfunction()
    return()
endif()

add_link_options("$<$<NOT:$<BOOL:$<TARGET_PROPERTY:STUBRA_LINK_TIME_OPTIMIZED>>>:-fno-lto>")

# The static libraries that target links, directly or through others.
function(stubra_static_libraries_of target out_variable)
    set(found)
    get_target_property(pending ${target} LINK_LIBRARIES)
    while(pending)
        list(POP_FRONT pending item)
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
        if(NOT TARGET "${item}")
            continue()
        endif()
        get_target_property(aliased "${item}" ALIASED_TARGET)
        if(aliased)
            set(item "${aliased}")
        endif()
        if(item IN_LIST found)
            continue()
        endif()
        list(APPEND found "${item}")
        get_target_property(uses "${item}" INTERFACE_LINK_LIBRARIES)
        if(uses)
            list(APPEND pending ${uses})
        endif()
    endwhile()
    set(libraries)
    foreach(item IN LISTS found)
        get_target_property(type "${item}" TYPE)
        if(type STREQUAL "STATIC_LIBRARY")
            list(APPEND libraries "${item}")
        endif()
    endforeach()
    set(${out_variable} "${libraries}" PARENT_SCOPE)
endfunction()

function(stubra_optimize_at_link_time target)
    stubra_static_libraries_of(${target} libraries)
    foreach(library IN LISTS libraries)
        set_property(TARGET ${library} APPEND PROPERTY COMPILE_OPTIONS -flto -ffat-lto-objects)
    endforeach()
    set_property(TARGET ${target} APPEND PROPERTY COMPILE_OPTIONS -flto)
    # One partition: with several, GCC 12's x86_64 link can leave a private
    # clone of a Boost.Filesystem function referred to from another partition
    # and undefined ("path::path(wchar_t const*) [clone .lto_priv.1]").
    set_property(TARGET ${target} APPEND PROPERTY LINK_OPTIONS -flto=auto -flto-partition=one)
    set_property(TARGET ${target} PROPERTY STUBRA_LINK_TIME_OPTIMIZED ON)
    list(JOIN libraries ", " names)
    message(STATUS "Optimised at link time: ${target}, with ${names}")
endfunction()
