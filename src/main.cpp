#include "printers.hpp"

// C's own headers, in every file: the Linux releases are linked against
// musl, for which the compiler has no C++ library and so no <cstdio>. C's
// stdio is all the program uses, and C++ keeps these headers for it.
#include <stdio.h>
#include <stdlib.h>

int main()
{
    print1();
    print2();

    // The exit status is the only report of a failed write: a tool this small
    // has nothing useful to add on standard error.
    //
    // Flush before looking at the error indicator, because some C runtimes
    // lose the failure of the flush that closing makes. A failed flush sets
    // the indicator, which also keeps a write that failed earlier and that
    // nothing left in the buffer would show again (a terminal that has hung
    // up). Closing can still fail on its own.
    static_cast<void>(fflush(stdout));
    const bool write_failed = ferror(stdout) != 0;
    const bool close_failed = fclose(stdout) != 0;
    return write_failed || close_failed ? EXIT_FAILURE : EXIT_SUCCESS;
}
