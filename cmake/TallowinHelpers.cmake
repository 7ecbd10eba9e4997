# Helpers that give every library, test and benchmark the same settings.
#
#   tallowin_add_library(<name> SOURCES ... [DEPS ...])
#       A static library tallowin_<name> with src/ on its include path. It links the libraries
#       of the subsystems its line of the subsystem list declares (TallowinLayers.cmake); DEPS
#       adds outside libraries (Qt, threads, ...) and may name only declared tallowin_ ones.
#   tallowin_add_test(<name> SOURCES ... [DEPS ...] [NO_TEST_MAIN] [NO_PRECOMPILED_HEADER])
#       A QtTest executable registered with CTest; runs offscreen with HOME and
#       the XDG folders pointed at a temporary folder. It reuses the tests' one
#       precompiled header (tallowin_add_test_pch_host), which needs the same
#       compile flags in every test: a test with flags of its own opts out.
#   tallowin_add_test_library(<name> SOURCES ... [DEPS ...])
#       A static library tallowin_<name> of test helpers (fixtures with Q_OBJECT,
#       corpus generators), moc-compiled and compiled once for every test that
#       links it.
#   tallowin_add_test_pch_host(<name> HEADER <header> SOURCES ...)
#       The target that builds the tests' precompiled header.
#   tallowin_add_bench(<topic> SOURCES ... [DEPS ...])
#       A benchmark target bench_<topic>; built by ./test.sh, never run by it.

include(${CMAKE_CURRENT_LIST_DIR}/TallowinLayers.cmake)

# Qt's test library without the QT_TESTCASE_BUILDDIR and QT_TESTCASE_SOURCEDIR definitions it
# adds to every target (they serve QFINDTESTDATA, which the tests do not use; tests find their data
# through TestSourceDir()). Those absolute, per-folder paths in every test's flags would keep one
# precompiled header from serving all tests, and ccache from serving one clone from another.
if(NOT TARGET tallowin_qttest)
    add_library(tallowin_qttest INTERFACE)
    target_link_libraries(tallowin_qttest INTERFACE $<LINK_ONLY:Qt6::Test> Qt6::Core)
    target_include_directories(tallowin_qttest INTERFACE $<TARGET_PROPERTY:Qt6::Test,INTERFACE_INCLUDE_DIRECTORIES>)
    target_compile_definitions(tallowin_qttest INTERFACE QT_TESTLIB_LIB)
endif()

set(TALLOWIN_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual)

function(tallowin_apply_common target)
    target_compile_options(${target} PRIVATE ${TALLOWIN_WARNINGS})
    # Object files name the sources relative to the project root, so that builds in different
    # folders produce the same objects (and ccache, with CCACHE_BASEDIR, serves one from the other).
    if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
        target_compile_options(${target} PRIVATE "-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=")
    endif()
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

# Options of a target that builds a precompiled header. Clang records the modification time of
# every header it read and refuses the header once one differs; ccache ignores those times
# (include_file_mtime), so a header from the cache would fail after a system update touched the
# system headers. Without the times, clang checks the sizes only; ninja's dependencies rebuild it.
function(tallowin_apply_pch_host target)
    if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        target_compile_options(${target} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
    endif()
endfunction()

# The libraries' one precompiled header (Qt Core and standard headers; cmake/pch/), built by a
# host library of its own and reused by every library, which all compile with the same flags.
function(tallowin_use_engine_pch target)
    set(host tallowin_enginepch)
    if(NOT TARGET ${host})
        add_library(${host} STATIC ${PROJECT_SOURCE_DIR}/cmake/pch/EnginePrecompiledHost.cpp)
        set_target_properties(${host} PROPERTIES AUTOMOC OFF)
        target_link_libraries(${host} PRIVATE Qt6::Core)
        target_include_directories(${host} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pch)
        tallowin_apply_common(${host})
        tallowin_apply_pch_host(${host})
        # Named as included (not by absolute path), so the generated wrapper reads the same in any clone.
        target_precompile_headers(${host} PRIVATE "\"EnginePrecompiled.h\"")
    endif()
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pch)
    target_precompile_headers(${target} REUSE_FROM ${host})
endfunction()

function(tallowin_add_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    set(target tallowin_${name})
    add_library(${target} STATIC ${ARG_SOURCES})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
    tallowin_apply_common(${target})
    tallowin_use_engine_pch(${target})
    # Test-support libraries stand outside the layers: tests may use any subsystem.
    string(FIND "${CMAKE_CURRENT_SOURCE_DIR}/" "${PROJECT_SOURCE_DIR}/tests/" at)
    if(NOT at EQUAL 0)
        tallowin_apply_layer(${name} "${ARG_DEPS}")
    endif()
endfunction()

function(tallowin_add_test_pch_host name)
    cmake_parse_arguments(ARG "" "HEADER" "SOURCES" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    set_target_properties(${name} PROPERTIES AUTOMOC OFF)
    target_link_libraries(${name} PRIVATE tallowin_qttest)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
    tallowin_apply_common(${name})
    tallowin_apply_pch_host(${name})
    # Named as included (not by absolute path), so the generated wrapper reads the same in any clone.
    target_precompile_headers(${name} PRIVATE "\"${ARG_HEADER}\"")
    set_property(GLOBAL PROPERTY TALLOWIN_TEST_PCH_HOST ${name})
endfunction()

function(tallowin_add_test_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    set(target tallowin_${name})
    add_library(${target} STATIC ${ARG_SOURCES})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
    target_link_libraries(${target} PUBLIC ${ARG_DEPS} tallowin_qttest)
    tallowin_apply_common(${target})
    tallowin_use_engine_pch(${target})
endfunction()

function(tallowin_add_test name)
    cmake_parse_arguments(ARG "NO_TEST_MAIN;NO_PRECOMPILED_HEADER" "" "SOURCES;DEPS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} tallowin_qttest)
    if(NOT ARG_NO_TEST_MAIN)
        target_link_libraries(${name} PRIVATE tallowin_testsupport)
    endif()
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
    tallowin_apply_common(${name})
    get_property(pchHost GLOBAL PROPERTY TALLOWIN_TEST_PCH_HOST)
    if(pchHost AND NOT ARG_NO_PRECOMPILED_HEADER)
        target_precompile_headers(${name} REUSE_FROM ${pchHost})
        # A test's moc output is included by its source, so the moc collection is empty, and
        # loading the precompiled header would cost more than compiling it.
        set_source_files_properties("${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/mocs_compilation.cpp"
            PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
    add_test(NAME ${name} COMMAND ${name})
    set(tmp "${CMAKE_BINARY_DIR}/testhome/${name}")
    set_tests_properties(${name} PROPERTIES
        TIMEOUT 300
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;HOME=${tmp};XDG_DATA_HOME=${tmp}/.local/share;XDG_CONFIG_HOME=${tmp}/.config;XDG_CACHE_HOME=${tmp}/.cache;XDG_DATA_DIRS=${tmp}/usr/share;XDG_RUNTIME_DIR=${tmp}/run")
    file(MAKE_DIRECTORY "${tmp}" "${tmp}/run")
endfunction()

# A window test on an X server of its own: runs the test executable COMMAND under
# xvfb-run -a -s "-screen 0 1280x800x24" with the xcb platform, a temporary HOME and XDG folders,
# and the extra ENVIRONMENT entries.
function(tallowin_add_xvfb_test name)
    cmake_parse_arguments(ARG "" "COMMAND" "ENVIRONMENT" ${ARGN})
    find_program(TALLOWIN_XVFB_RUN xvfb-run)
    if(NOT TALLOWIN_XVFB_RUN)
        message(STATUS "xvfb-run not found: ${name} is not registered")
        return()
    endif()
    add_test(NAME ${name} COMMAND ${TALLOWIN_XVFB_RUN} -a -s "-screen 0 1280x800x24" $<TARGET_FILE:${ARG_COMMAND}>)
    set(tmp "${CMAKE_BINARY_DIR}/testhome/${name}")
    set_tests_properties(${name} PROPERTIES
        TIMEOUT 300
        ENVIRONMENT "QT_QPA_PLATFORM=xcb;HOME=${tmp};XDG_DATA_HOME=${tmp}/.local/share;XDG_CONFIG_HOME=${tmp}/.config;XDG_CACHE_HOME=${tmp}/.cache;XDG_DATA_DIRS=${tmp}/usr/share;XDG_RUNTIME_DIR=${tmp}/run;${ARG_ENVIRONMENT}")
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
