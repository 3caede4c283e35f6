#include "printers.hpp"

#include <cstdio>
#include <cstdlib>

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
    static_cast<void>(std::fflush(stdout));
    const bool write_failed = std::ferror(stdout) != 0;
    const bool close_failed = std::fclose(stdout) != 0;
    return write_failed || close_failed ? EXIT_FAILURE : EXIT_SUCCESS;
}
