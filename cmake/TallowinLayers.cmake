# The layer rule: every subsystem declares, in the one subsystem list of the top-level
# CMakeLists.txt, the subsystems its code may use. Its library links exactly their libraries,
# and a source that includes a header of any other subsystem fails the configure (and, once
# configured, the build of that library) with a message that names the file, the include and
# the rule.
#
#   tallowin_subsystem(<path> [LIBRARY <name>] [USES <path> ...])
#       Declares src/<path>. Its library is tallowin_<name>; the name defaults to the path
#       without a leading "platform/" and with "/" as "_" (transfer/views: transfer_views).
#       A subsystem may use only subsystems declared before it.
#   tallowin_check_layers()
#       Called once after every library is defined: scans their sources at configure time.

include_guard(GLOBAL)
set(TALLOWIN_INCLUDE_SCAN "${CMAKE_CURRENT_LIST_DIR}/TallowinIncludeScan.cmake")
include(${TALLOWIN_INCLUDE_SCAN})

function(tallowin_subsystem_library_name path out)
    string(REGEX REPLACE "^platform/" "" name "${path}")
    string(REPLACE "/" "_" name "${name}")
    set(${out} "${name}" PARENT_SCOPE)
endfunction()

function(tallowin_subsystem path)
    cmake_parse_arguments(ARG "" "LIBRARY" "USES" ${ARGN})
    if(ARG_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "tallowin_subsystem(${path}): unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
    endif()
    if(ARG_LIBRARY)
        set(library "${ARG_LIBRARY}")
    else()
        tallowin_subsystem_library_name("${path}" library)
    endif()
    get_property(declared GLOBAL PROPERTY TALLOWIN_SUBSYSTEM_PATHS)
    if(path IN_LIST declared)
        message(FATAL_ERROR "Subsystem ${path} is declared twice in the subsystem list")
    endif()
    foreach(use IN LISTS ARG_USES)
        if(NOT use IN_LIST declared)
            message(FATAL_ERROR "Subsystem ${path} uses ${use}, which is not declared before it in the "
                                "subsystem list (a subsystem may use only those above it)")
        endif()
    endforeach()
    set_property(GLOBAL APPEND PROPERTY TALLOWIN_SUBSYSTEM_PATHS "${path}")
    set_property(GLOBAL PROPERTY TALLOWIN_SUBSYSTEM_LIBRARY_${path} "${library}")
    set_property(GLOBAL PROPERTY TALLOWIN_LIBRARY_PATH_${library} "${path}")
    set_property(GLOBAL PROPERTY TALLOWIN_SUBSYSTEM_USES_${path} "${ARG_USES}")
    set(list ${TALLOWIN_SUBSYSTEMS})
    list(APPEND list "${path}")
    set(TALLOWIN_SUBSYSTEMS "${list}" PARENT_SCOPE)
endfunction()

# The libraries of the subsystems <library> declares, as target names.
function(tallowin_library_uses library out_paths out_targets)
    get_property(path GLOBAL PROPERTY TALLOWIN_LIBRARY_PATH_${library})
    if(NOT path)
        message(FATAL_ERROR "tallowin_${library} belongs to no subsystem of the subsystem list in CMakeLists.txt; "
                            "declare it there with tallowin_subsystem() and the subsystems it uses")
    endif()
    get_property(uses GLOBAL PROPERTY TALLOWIN_SUBSYSTEM_USES_${path})
    set(targets "")
    foreach(use IN LISTS uses)
        get_property(lib GLOBAL PROPERTY TALLOWIN_SUBSYSTEM_LIBRARY_${use})
        list(APPEND targets tallowin_${lib})
    endforeach()
    set(${out_paths} "${uses}" PARENT_SCOPE)
    set(${out_targets} "${targets}" PARENT_SCOPE)
endfunction()

# Links the declared libraries, refuses undeclared ones in DEPS and arms the build-time scan.
function(tallowin_apply_layer library deps)
    tallowin_library_uses(${library} uses targets)
    foreach(dep IN LISTS deps)
        if(dep MATCHES "^tallowin_" AND NOT dep IN_LIST targets)
            get_property(path GLOBAL PROPERTY TALLOWIN_LIBRARY_PATH_${library})
            message(FATAL_ERROR "tallowin_${library} links ${dep}, but subsystem ${path} does not declare it in the "
                                "subsystem list of CMakeLists.txt (it uses: ${uses})")
        endif()
    endforeach()
    target_link_libraries(tallowin_${library} PUBLIC ${targets})
    set_property(GLOBAL APPEND PROPERTY TALLOWIN_LAYERED_LIBRARIES ${library})
endfunction()

function(tallowin_check_layers)
    get_property(libraries GLOBAL PROPERTY TALLOWIN_LAYERED_LIBRARIES)
    get_property(known GLOBAL PROPERTY TALLOWIN_SUBSYSTEM_PATHS)
    set(all_errors "")
    foreach(library IN LISTS libraries)
        set(target tallowin_${library})
        get_property(path GLOBAL PROPERTY TALLOWIN_LIBRARY_PATH_${library})
        get_property(uses GLOBAL PROPERTY TALLOWIN_SUBSYSTEM_USES_${path})
        get_target_property(sources ${target} SOURCES)
        get_target_property(source_dir ${target} SOURCE_DIR)
        set(files "")
        foreach(source IN LISTS sources)
            if(source MATCHES "\\.(h|hpp|cpp|c)$")
                if(NOT IS_ABSOLUTE "${source}")
                    set(source "${source_dir}/${source}")
                endif()
                list(APPEND files "${source}")
            endif()
        endforeach()
        tallowin_scan_includes("${library}" "${path}" "${uses}" "${known}" "${files}" errors)
        list(APPEND all_errors ${errors})

        # The same scan whenever one of the library's sources changes.
        set(stamp "${CMAKE_CURRENT_BINARY_DIR}/layers/${library}.stamp")
        set(input "${CMAKE_CURRENT_BINARY_DIR}/layers/${library}.cmake")
        file(WRITE "${input}" "set(ROOT \"${CMAKE_SOURCE_DIR}\")\nset(LIBRARY \"${library}\")\nset(SUBSYSTEM \"${path}\")\n"
                              "set(USES \"${uses}\")\nset(KNOWN \"${known}\")\nset(FILES \"${files}\")\n")
        add_custom_command(OUTPUT "${stamp}"
            COMMAND ${CMAKE_COMMAND} -DINPUT=${input} -DSTAMP=${stamp}
                    -P ${TALLOWIN_INCLUDE_SCAN}
            DEPENDS ${files} "${input}" ${TALLOWIN_INCLUDE_SCAN}
            COMMENT "Checking the includes of ${target}"
            VERBATIM)
        add_custom_target(${target}_includes DEPENDS "${stamp}")
        add_dependencies(${target} ${target}_includes)
    endforeach()
    if(all_errors)
        list(JOIN all_errors "\n" text)
        message(FATAL_ERROR "${text}")
    endif()
endfunction()
