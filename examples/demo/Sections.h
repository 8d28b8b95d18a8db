#ifndef ZIR_EXAMPLES_DEMO_SECTIONS_H
#define ZIR_EXAMPLES_DEMO_SECTIONS_H

// One function per subsystem tour; each prints its own heading.

void runErrorSection();
void runHalfSection();

#endif
