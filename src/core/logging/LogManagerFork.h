// Logging across fork(): the handlers that hold every stream and the log manager over a fork.
#ifndef ZIR_SRC_CORE_LOGGING_LOGMANAGERFORK_H
#define ZIR_SRC_CORE_LOGGING_LOGMANAGERFORK_H

// Internal: logging across fork(). Before a fork the forking thread takes the lock of every stream
// the log manager published and then the manager's mutex, and writes out every file's buffer, so
// that no writer is inside a line, no first query is publishing, and nothing buffered is copied
// into the child; after the fork the parent releases them, and the child, whose only thread has a
// new identity (a recursive mutex held by the parent's thread cannot be released in the child),
// gets every one of them fresh.
//
// The order: all streams, then the manager. A thread may take the manager's mutex while it holds a
// stream's lock, never the other way round, so nobody waits for a stream while holding the
// manager's. Among the streams no order is assumed (a client may nest lockers of two targets in
// either order): the handler blocks on one stream at a time with none held, then tries the others,
// and starts again from the one it could not get. A stream published while it was at work shows
// once it holds the manager's mutex; then it releases everything and starts again.
//
// A fork from inside a locker's scope (a line, a hook the line calls) cannot wait like that: the
// forking thread holds a stream already, and the thread holding another may be waiting for it
// (a line whose inserted expression writes to the first stream). Then the handler takes the
// streams the forking thread holds and those it finds free within a few tries, and waits for no
// other. In the child, the forking thread's lockers hold its new locks as they held the old ones,
// and a stream the handler did not take starts afresh: at the start of a line, with nothing of
// the parent's buffered text (the parent writes it) and an empty indentation table.

namespace ZIR {
namespace Internal {
struct LogStreamState;
} // namespace Internal

namespace Logging {

class LogManager;

struct LogManagerFork {
    static void prepare();
    static void parent();
    static void child();

private:
    // Notes for each stream of the list from head on how many lockers of the calling thread hold
    // it; true when there is one.
    static bool noteOwnLockers(Internal::LogStreamState* head);
    // Takes the lock of every stream of the list, without assuming an order.
    static void lockStreams(Internal::LogStreamState* head);
    // Takes the locks of the streams the calling thread holds and of those that are free.
    static void takeFreeStreams(Internal::LogStreamState* head);
    // Releases the locks that lockStreams or takeFreeStreams took.
    static void unlockStreams(Internal::LogStreamState* head);
};

} // namespace Logging

namespace Internal {

// Registers the handlers with the system, once per process (the first call; later calls do
// nothing). A system that refuses leaves fork() as unsafe for logging as it is without them.
void registerForkHandlers();

} // namespace Internal
} // namespace ZIR

#endif
