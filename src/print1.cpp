#include "printers.hpp"

#include <stdio.h>

void print1()
{
    // The result is not needed here: a failure stays in the stream's error
    // indicator, and print2 must run regardless.
    static_cast<void>(puts("1"));
}
