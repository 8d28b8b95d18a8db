#ifndef ZIR_EXAMPLES_DEMO_SECTIONS_H
#define ZIR_EXAMPLES_DEMO_SECTIONS_H

// One function per subsystem tour; each prints its own heading.

void runVectorSection();
void runHalfSection();
void runRegionSection();
void runLoggingSection();
void runErrorSection();

#endif
