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
    // Takes the lock of every stream of the list from head on, without assuming an order.
    static void lockStreams(Internal::LogStreamState* head);
    static void unlockStreams(Internal::LogStreamState* head, Internal::LogStreamState* end);
};

} // namespace Logging

namespace Internal {

// Registers the handlers with the system, once per process (the first call; later calls do
// nothing). A system that refuses leaves fork() as unsafe for logging as it is without them.
void registerForkHandlers();

} // namespace Internal
} // namespace ZIR

#endif
