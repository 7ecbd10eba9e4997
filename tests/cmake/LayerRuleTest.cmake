# The layer rule's own test, run with cmake -P: a copy of the two-subsystem project in layers/
# configures and builds as it stands; an include of a higher subsystem in a lower one fails
# the configure with the rule's message; so does a build after such an include appears in an
# already configured tree. Arguments: -DSOURCE=<this folder> -DWORK=<scratch folder>
# -DCMAKE_DIR=<the project's cmake folder> -DGENERATOR=<generator>.
cmake_minimum_required(VERSION 3.25)

function(run_step name expect_success expect_text)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
    set(all "${out}${err}")
    string(REGEX REPLACE "[ \t\r\n]+" " " flat "${all}")
    if(expect_success AND NOT code EQUAL 0)
        message(FATAL_ERROR "${name}: expected success, got ${code}:\n${all}")
    endif()
    if(NOT expect_success AND code EQUAL 0)
        message(FATAL_ERROR "${name}: expected a failure, but it succeeded:\n${all}")
    endif()
    if(expect_text)
        string(FIND "${flat}" "${expect_text}" at)
        if(at EQUAL -1)
            message(FATAL_ERROR "${name}: the output lacks \"${expect_text}\":\n${all}")
        endif()
    endif()
    message(STATUS "${name}: as expected")
endfunction()

set(rule "src/low/Low.cpp includes \"high/High.h\" of subsystem high, which tallowin_low does not declare")

function(fresh_copy)
    file(REMOVE_RECURSE "${WORK}")
    file(COPY "${SOURCE}/layers/" DESTINATION "${WORK}/project")
endfunction()

function(configure expect_success expect_text)
    run_step("configure" ${expect_success} "${expect_text}"
        ${CMAKE_COMMAND} -S "${WORK}/project" -B "${WORK}/build" -G "${GENERATOR}" -DTALLOWIN_CMAKE_DIR=${CMAKE_DIR})
endfunction()

# A project that keeps the rule configures and builds.
fresh_copy()
configure(TRUE "")
run_step("build" TRUE "" ${CMAKE_COMMAND} --build "${WORK}/build")

# A wrong include present at configure time fails the configure.
file(WRITE "${WORK}/project/src/low/Low.cpp" "#include \"low/Low.h\"\n#include \"high/High.h\"\n\nint Low() { return 1; }\n")
file(REMOVE_RECURSE "${WORK}/build")
configure(FALSE "${rule}")

# A wrong include added after the configure fails the next build.
fresh_copy()
configure(TRUE "")
file(WRITE "${WORK}/project/src/low/Low.cpp" "#include \"low/Low.h\"\n#include \"high/High.h\"\n\nint Low() { return 1; }\n")
run_step("build after the include appeared" FALSE "${rule}" ${CMAKE_COMMAND} --build "${WORK}/build")

# A subsystem that uses one declared after it is refused.
fresh_copy()
file(READ "${WORK}/project/CMakeLists.txt" text)
string(REPLACE "tallowin_subsystem(low)\ntallowin_subsystem(high USES low)"
               "tallowin_subsystem(low USES high)\ntallowin_subsystem(high)" text "${text}")
file(WRITE "${WORK}/project/CMakeLists.txt" "${text}")
configure(FALSE "Subsystem low uses high, which is not declared before it")
file(REMOVE_RECURSE "${WORK}")
