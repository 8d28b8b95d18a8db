// ForkHandling: the logging subsystem's fork() handlers, registered together in their order.
//
// The order of the locks: all streams, then the manager. A thread may take the manager's mutex
// while it holds a stream's lock, never the other way round, so nobody waits for a stream while
// holding the manager's. Among the streams no order is assumed (a client may nest lockers of two
// targets in either order): the handler blocks on one stream at a time with none held, then tries
// the others, and starts again from the one it could not get. A stream published while it was at
// work shows once it holds the manager's mutex; then it releases everything and starts again.
//
// A fork from inside a locker's scope (a line, a hook the line calls) cannot wait like that: the
// forking thread holds a stream already, and the thread holding another may be waiting for it (a
// line whose inserted expression writes to the first stream, or another thread forking from
// inside a line of its own). Then the handler takes the streams the forking thread holds and
// those it finds free within a few tries, and waits for no other.
//
// Several threads may fork at once (the system does not serialise the handlers of two forks):
// each stream a fork took carries the forking thread's identity while that fork holds its lock,
// and the rest of the record is the forking thread's own (thread-local), so no fork reads or
// releases another's.

#include "core/logging/ForkHandling.h"

#include <zir/core/ThreadID.h>
#include <zir/core/logging/LogManager.h>

#include "core/CurrentThread.h"
#include "core/logging/LogStreamState.h"
#include "core/platform/Platform.h"

#include <cstdint>
#include <mutex>
#include <new>
#include <optional>
#include <thread>

namespace ZIR {
namespace Internal {

namespace {

// What the forking thread took in prepare, for parent and child: the same thread runs all three
// (in the child, the copy of that thread).
struct Fork {
    Logging::LogManager* manager;   // null: nothing was taken
    LogStreamState* streams;        // the head of the published list that was taken
    std::optional<ThreadID> thread; // the forking thread's identity in the parent
    std::uint32_t threadId;         // and its number
};

thread_local Fork tlsFork = {nullptr, nullptr, std::nullopt, 0};

bool holdsAny(LogStreamState* head, std::uint32_t self) {
    for (LogStreamState* s = head; s != nullptr; s = s->next) {
        if (s->heldBy(self))
            return true;
    }
    return false;
}

void releaseTaken(LogStreamState* head, std::uint32_t self) {
    for (LogStreamState* s = head; s != nullptr; s = s->next)
        s->release(self);
}

// Takes the lock of every stream of the list, without assuming an order.
void takeAll(LogStreamState* head, std::uint32_t self) {
    LogStreamState* first = head;
    while (first != nullptr) {
        first->take(self);
        LogStreamState* refused = nullptr;
        for (LogStreamState* s = head; s != nullptr && refused == nullptr; s = s->next) {
            if (s != first && !s->tryTake(self))
                refused = s;
        }
        if (refused == nullptr)
            return;
        releaseTaken(head, self);
        first = refused;
        std::this_thread::yield();
    }
}

// The streams the forking thread holds are taken again at once (the lock is re-entrant); another
// is taken only if it is free now or within a few tries.
void takeHeldAndFree(LogStreamState* head, std::uint32_t self) {
    constexpr int kTries = 32;
    for (LogStreamState* s = head; s != nullptr; s = s->next) {
        if (s->heldBy(self)) {
            s->take(self);
            continue;
        }
        for (int i = 0; i < kTries && !s->tryTake(self); ++i)
            Platform::cpuRelax();
    }
}

} // namespace

void ForkHandling::prepare() {
    Logging::LogManager* manager = Logging::LogManager::pLogManager_;
    const std::uint32_t self = currentThread().id;
    tlsFork = Fork{manager, nullptr, ThreadID(), self};
    if (manager == nullptr)
        return;
    LogStreamState* head = manager->published_.load(std::memory_order_acquire);
    for (;;) {
        if (holdsAny(head, self))
            takeHeldAndFree(head, self);
        else
            takeAll(head, self);
        manager->mutex_.lock();
        LogStreamState* now = manager->published_.load(std::memory_order_acquire);
        if (now == head)
            break;
        manager->mutex_.unlock();
        releaseTaken(head, self);
        head = now;
    }
    tlsFork.streams = head;
    // Each process writes only what it logs itself: the complete lines go out now, once.
    for (LogStreamState* s = head; s != nullptr; s = s->next) {
        if (s->takenBy(self))
            s->writeOutLines();
    }
}

void ForkHandling::parent() {
    const Fork& fork = tlsFork;
    if (fork.manager == nullptr)
        return;
    fork.manager->mutex_.unlock();
    releaseTaken(fork.streams, fork.threadId);
}

// The child's thread has an identity of its own (the thread identity's handler, registered first,
// has renewed it): the manager's mutex and every stream continue under it.
void ForkHandling::child() {
    const Fork& fork = tlsFork;
    if (fork.manager == nullptr)
        return;
    ::new (static_cast<void*>(&fork.manager->mutex_)) std::recursive_mutex();
    const ThreadID self;
    const std::uint32_t selfId = currentThread().id;
    for (LogStreamState* s = fork.streams; s != nullptr; s = s->next)
        s->continueInChild(*fork.thread, fork.threadId, self, selfId);
}

// The thread identity's handler is registered first, so that it runs first in the child, and so
// that none of these handlers, which use the identity, registers it from inside a fork.
void ForkHandling::install() {
    registerThreadForkHandler();
    static const bool installed = Platform::registerForkHandlers(&prepare, &parent, &child);
    static_cast<void>(installed);
}

} // namespace Internal
} // namespace ZIR
