#include "printers.hpp"

#include <stdio.h>

void print2()
{
    // The result is not needed here: a failure stays in the stream's error
    // indicator, which main reads.
    static_cast<void>(puts("2"));
}
