# One way for every test that needs a tool from outside the build: the
# release checks, the linters.

# Registers TEST running COMMAND, in which the word <PROGRAM> stands for
# PROGRAM as found on PATH. Where PROGRAM is missing, TEST fails instead,
# naming the Debian PACKAGE that brings it (missing-tool), rather than
# silently not running. TIMEOUT, if given, is the test's.
function(onetwo_tool_test test program package)
    cmake_parse_arguments(PARSE_ARGV 3 arg "" "TIMEOUT" "COMMAND")
    string(MAKE_C_IDENTIFIER "${program}" id)
    string(TOUPPER "${id}_EXECUTABLE" variable)
    find_program(${variable} ${program})
    if(${variable})
        list(TRANSFORM arg_COMMAND REPLACE "^<PROGRAM>$" "${${variable}}")
        add_test(NAME ${test} COMMAND ${arg_COMMAND})
        if(arg_TIMEOUT)
            set_tests_properties(${test} PROPERTIES TIMEOUT ${arg_TIMEOUT})
        endif()
    else()
        add_test(NAME ${test}
            COMMAND ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/missing-tool ${test} ${program} ${package})
    endif()
endfunction()
