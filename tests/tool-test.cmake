# The one way to register a test that needs a tool from outside the build:
# the cases' own checks, the release checks, the linters.
#
#     onetwo_tool_test(TEST PROGRAM PACKAGE [FOUND PATH] [VALIDATOR FUNCTION]
#                      [PATHS DIR...] [SKIP] [EXPAND_LISTS] [TIMEOUT SECONDS]
#                      COMMAND ...)
#
# Registers TEST running COMMAND, in which the word <PROGRAM> stands for
# PROGRAM as found: on PATH (or in PATHS alone, and only where VALIDATOR
# accepts it, as find_program takes them), or the PATH the caller found
# itself (FOUND, as CMAKE_NM; empty when it found none). Where PROGRAM is
# missing, TEST fails instead, naming the Debian PACKAGE that brings it
# (missing-tool), rather than silently not running; with SKIP, for a test
# that a packager's plain build may lack the tool for, it is skipped with
# the same words, which ONETWO_SKIP_IS_FAILURE=1 turns into a failure.
# EXPAND_LISTS is add_test's COMMAND_EXPAND_LISTS; TIMEOUT the test's.
function(onetwo_tool_test test program package)
    cmake_parse_arguments(PARSE_ARGV 3 arg "SKIP;EXPAND_LISTS" "FOUND;VALIDATOR;TIMEOUT" "PATHS;COMMAND")
    if(DEFINED arg_FOUND OR "FOUND" IN_LIST arg_KEYWORDS_MISSING_VALUES)
        set(found "${arg_FOUND}")
    else()
        string(MAKE_C_IDENTIFIER "${program}" id)
        string(TOUPPER "${id}_EXECUTABLE" variable)
        set(options "")
        if(arg_PATHS)
            list(APPEND options PATHS ${arg_PATHS} NO_DEFAULT_PATH)
        endif()
        if(arg_VALIDATOR)
            list(APPEND options VALIDATOR ${arg_VALIDATOR})
        endif()
        find_program(${variable} ${program} ${options})
        set(found "${${variable}}")
    endif()
    if(found)
        list(TRANSFORM arg_COMMAND REPLACE "^<PROGRAM>$" "${found}")
        set(expand "")
        if(arg_EXPAND_LISTS)
            set(expand COMMAND_EXPAND_LISTS)
        endif()
        add_test(NAME ${test} COMMAND ${arg_COMMAND} ${expand})
    elseif(arg_SKIP)
        add_test(NAME ${test}
            COMMAND ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/missing-tool --skip ${test} ${program} ${package})
        set_tests_properties(${test} PROPERTIES SKIP_RETURN_CODE 77)
    else()
        add_test(NAME ${test}
            COMMAND ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/missing-tool ${test} ${program} ${package})
    endif()
    if(arg_TIMEOUT)
        set_tests_properties(${test} PROPERTIES TIMEOUT ${arg_TIMEOUT})
    endif()
endfunction()
