#ifndef ZIR_SRC_CORE_LOGGING_FORKHANDLING_H
#define ZIR_SRC_CORE_LOGGING_FORKHANDLING_H

// Internal: logging across fork(), from any thread at any moment. Before a fork the forking thread
// takes the lock of every stream the log manager published and then the manager's mutex, so that
// no writer is inside a line and no first query is publishing, and hands each file's complete
// lines to the system; after the fork the parent releases exactly what its own handler took, and
// the child, whose only thread has a new identity, gets every lock anew. In the child no byte the
// parent had pending is left to write (written or refused, it is the parent's), but for a line the
// forking thread was writing: each process ends its own copy of it.
//
// The order: all streams, then the manager. A thread may take the manager's mutex while it holds a
// stream's lock, never the other way round, so nobody waits for a stream while holding the
// manager's. Among the streams no order is assumed (a client may nest lockers of two targets in
// either order): the handler blocks on one stream at a time with none held, then tries the others,
// and starts again from the one it could not get. A stream published while it was at work shows
// once it holds the manager's mutex; then it releases everything and starts again.
//
// A fork from inside a locker's scope (a line, a hook the line calls) cannot wait like that: the
// forking thread holds a stream already, and the thread holding another may be waiting for it (a
// line whose inserted expression writes to the first stream, or another thread forking from inside
// a line of its own). Then the handler takes the streams the forking thread holds and those it
// finds free within a few tries, and waits for no other. In the child, the forking thread's lockers
// hold its new locks as they held the old ones, and a stream the handler did not take starts
// afresh: at the start of a line, with nothing of the parent's buffered text and an empty
// indentation table.
//
// Several threads may fork at once: what a fork took is marked on each stream with the forking
// thread's identity while it holds the lock, and the rest of its record is the forking thread's
// own (thread-local), so no fork sees another's. Nothing is allocated in the handlers.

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
