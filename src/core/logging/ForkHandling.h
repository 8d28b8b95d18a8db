// ForkHandling: the logging subsystem's fork() handlers, registered together in their order.
//
// fork() may come from any thread at any moment: while others log, from inside a line, from
// several threads at once. Before it the forking thread takes the streams' locks and the log
// manager's mutex (from inside a line, only those it can have without waiting for another thread)
// and hands each file's complete lines to the system; after it the parent releases exactly what
// its own handler took, and the child, whose one thread has a new identity, gets every lock anew.
// The child keeps no byte the parent had pending, but for its copy of a line the forking thread
// was writing, which it ends itself; a stream another thread held starts afresh there. Nothing is
// allocated in the handlers.
#ifndef ZIR_SRC_CORE_LOGGING_FORKHANDLING_H
#define ZIR_SRC_CORE_LOGGING_FORKHANDLING_H

namespace ZIR {
namespace Internal {

struct ForkHandling {
    // Registers the handlers with the system, once per process (the first call; later calls do
    // nothing). A system that refuses leaves fork() as unsafe for logging as it is without them.
    static void install();

private:
    static void prepare();
    static void parent();
    static void child();
};

} // namespace Internal
} // namespace ZIR

#endif
