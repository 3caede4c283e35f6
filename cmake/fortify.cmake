# The _FORTIFY_SOURCE level for the release builds, shared by
# release-hardening.cmake and windows-hardening.cmake.

include(CheckCXXSourceCompiles)

# Sets OUT_VAR to the highest level, 3 or 2, that the compiler and its C
# library give, as their headers report it in LEVEL_MACRO, and to 0 where
# they give neither. A library that warns about a level it cannot give
# fails the probe (-Werror). Some compilers predefine the macro, so it is
# undefined first rather than redefined.
function(onetwo_fortify_level level_macro out_var)
    foreach(level IN ITEMS 3 2)
        set(CMAKE_REQUIRED_FLAGS "-O2 -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=${level} -Werror")
        check_cxx_source_compiles("
#include <stdio.h>
#if !defined(${level_macro}) || ${level_macro} < ${level}
#error level ${level} is not available
#endif
int main() { return 0; }
" ONETWO_HAVE_FORTIFY_${level})
        if(ONETWO_HAVE_FORTIFY_${level})
            set(${out_var} ${level} PARENT_SCOPE)
            return()
        endif()
    endforeach()
    set(${out_var} 0 PARENT_SCOPE)
endfunction()
