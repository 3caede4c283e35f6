#ifndef ONETWO_PRINTERS_HPP
#define ONETWO_PRINTERS_HPP

// Each writes one line to standard output. A failed write is left in the
// stream's error indicator, which main looks at once all output is done.
void print1();
void print2();

#endif
