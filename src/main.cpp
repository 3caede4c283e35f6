#include "printers.hpp"

#include <cstdio>
#include <cstdlib>

int main()
{
    print1();
    print2();

    // The lines may still sit in the stream's buffer. Closing standard output
    // flushes them, so a full disk or a closed or read-only descriptor shows
    // up here; the error indicator covers any write that failed earlier.
    // The exit status is the only report: a tool this small has nothing
    // useful to add on standard error.
    const bool write_failed = std::ferror(stdout) != 0;
    const bool close_failed = std::fclose(stdout) != 0;
    return write_failed || close_failed ? EXIT_FAILURE : EXIT_SUCCESS;
}
