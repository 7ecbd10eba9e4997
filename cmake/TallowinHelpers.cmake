# Helpers that give every library, test and benchmark the same settings.
#
#   tallowin_add_library(<name> SOURCES ... [DEPS ...])
#       A static library tallowin_<name> with src/ on its include path. It links the libraries
#       of the subsystems its line of the subsystem list declares (TallowinLayers.cmake); DEPS
#       adds outside libraries (Qt, threads, ...) and may name only declared tallowin_ ones.
#   tallowin_add_test(<name> SOURCES ... [DEPS ...] [NO_TEST_MAIN])
#       A QtTest executable registered with CTest; runs offscreen with HOME and
#       the XDG folders pointed at a temporary folder.
#   tallowin_add_bench(<topic> SOURCES ... [DEPS ...])
#       A benchmark target bench_<topic>; built by ./test.sh, never run by it.

include(${CMAKE_CURRENT_LIST_DIR}/TallowinLayers.cmake)

set(TALLOWIN_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual)

function(tallowin_apply_common target)
    target_compile_options(${target} PRIVATE ${TALLOWIN_WARNINGS})
    if(TALLOWIN_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
    if(TALLOWIN_ASAN)
        target_compile_options(${target} PRIVATE -fsanitize=address -fsanitize-recover=address -fno-omit-frame-pointer)
        target_link_options(${target} PRIVATE -fsanitize=address)
    endif()
    target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS QT_NO_CAST_FROM_BYTEARRAY
        TALLOWIN_VERSION_STRING="${PROJECT_VERSION}"
        TALLOWIN_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
        TALLOWIN_VERSION_MINOR=${PROJECT_VERSION_MINOR}
        TALLOWIN_VERSION_PATCH=${PROJECT_VERSION_PATCH})
endfunction()

function(tallowin_add_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    set(target tallowin_${name})
    add_library(${target} STATIC ${ARG_SOURCES})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
    tallowin_apply_common(${target})
    # Test-support libraries stand outside the layers: tests may use any subsystem.
    string(FIND "${CMAKE_CURRENT_SOURCE_DIR}/" "${PROJECT_SOURCE_DIR}/tests/" at)
    if(NOT at EQUAL 0)
        tallowin_apply_layer(${name} "${ARG_DEPS}")
    endif()
endfunction()

function(tallowin_add_test name)
    cmake_parse_arguments(ARG "NO_TEST_MAIN" "" "SOURCES;DEPS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} Qt6::Test)
    if(NOT ARG_NO_TEST_MAIN)
        target_link_libraries(${name} PRIVATE tallowin_testsupport)
    endif()
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
    tallowin_apply_common(${name})
    add_test(NAME ${name} COMMAND ${name})
    set(tmp "${CMAKE_BINARY_DIR}/testhome/${name}")
    set_tests_properties(${name} PROPERTIES
        TIMEOUT 300
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;HOME=${tmp};XDG_DATA_HOME=${tmp}/.local/share;XDG_CONFIG_HOME=${tmp}/.config;XDG_CACHE_HOME=${tmp}/.cache;XDG_DATA_DIRS=${tmp}/usr/share;XDG_RUNTIME_DIR=${tmp}/run;TALLOWIN_TEST_SOURCE_DIR=${PROJECT_SOURCE_DIR}/tests;TALLOWIN_TEST_BINARY_DIR=${CMAKE_BINARY_DIR}/tests")
    file(MAKE_DIRECTORY "${tmp}" "${tmp}/run")
endfunction()

function(tallowin_add_bench topic)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    set(target bench_${topic})
    add_executable(${target} ${ARG_SOURCES})
    target_link_libraries(${target} PRIVATE ${ARG_DEPS})
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/bench)
    tallowin_apply_common(${target})
endfunction()
