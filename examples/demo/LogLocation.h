#ifndef ZIR_EXAMPLES_DEMO_LOGLOCATION_H
#define ZIR_EXAMPLES_DEMO_LOGLOCATION_H

namespace demo {

// When ZIRDEMO_LOG names a file, prints where the trace went: the full path of that file (a
// relative name is relative to the directory the demo runs in), or that it could not be written.
void printLogLocation();

} // namespace demo

#endif
