#include "printers.hpp"

#include <cstdio>

void print1()
{
    // The result is not needed here: a failure stays in the stream's error
    // indicator, and print2 must run regardless.
    static_cast<void>(std::puts("1"));
}
