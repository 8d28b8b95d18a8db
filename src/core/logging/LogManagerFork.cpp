// Logging across fork(): the handlers that hold every stream and the log manager over a fork.

#include "core/logging/LogManagerFork.h"

#include <zir/core/ThreadID.h>
#include <zir/core/logging/LogManager.h>
#include <zir/core/logging/LogStream.h>

#include "core/PerThreadCache.h"
#include "core/logging/LogFile.h"
#include "core/logging/LogStreamState.h"
#include "core/platform/Platform.h"

#include <cstdint>
#include <mutex>
#include <new>
#include <optional>
#include <ostream>
#include <thread>

namespace ZIR {
namespace Logging {

namespace {

// What the forking thread took in prepare, for parent and child: the same thread runs all three
// (in the child, the copy of that thread).
struct Taken {
    LogManager* manager;
    Internal::LogStreamState* streams; // the list's head when everything was held
    std::optional<ThreadID> thread;    // the forking thread's identity in the parent
};

thread_local Taken tlsTaken = {nullptr, nullptr, std::nullopt};

} // namespace

void LogManagerFork::lockStreams(Internal::LogStreamState* head) {
    Internal::LogStreamState* first = head;
    while (first != nullptr) {
        first->owner->mutex_.lock();
        Internal::LogStreamState* refused = nullptr;
        for (Internal::LogStreamState* s = head; s != nullptr && refused == nullptr; s = s->next) {
            if (s != first && !s->owner->mutex_.try_lock())
                refused = s;
        }
        if (refused == nullptr)
            break;
        for (Internal::LogStreamState* s = head; s != refused; s = s->next) {
            if (s != first)
                s->owner->mutex_.unlock();
        }
        first->owner->mutex_.unlock();
        first = refused;
        std::this_thread::yield();
    }
    for (Internal::LogStreamState* s = head; s != nullptr; s = s->next)
        s->takenAtFork = true;
}

// The streams the forking thread holds are taken again at once (the lock is re-entrant); another
// is taken only if it is free now or within a few tries.
void LogManagerFork::takeFreeStreams(Internal::LogStreamState* head) {
    constexpr int kTries = 32;
    for (Internal::LogStreamState* s = head; s != nullptr; s = s->next) {
        std::recursive_mutex& mutex = s->owner->mutex_;
        s->takenAtFork = s->holdsAtFork != 0;
        if (s->takenAtFork) {
            mutex.lock();
            continue;
        }
        for (int i = 0; i < kTries && !s->takenAtFork; ++i) {
            s->takenAtFork = mutex.try_lock();
            Internal::Platform::cpuRelax();
        }
    }
}

void LogManagerFork::unlockStreams(Internal::LogStreamState* head) {
    for (Internal::LogStreamState* s = head; s != nullptr; s = s->next) {
        if (s->takenAtFork)
            s->owner->mutex_.unlock();
    }
}

bool LogManagerFork::noteOwnLockers(Internal::LogStreamState* head) {
    const std::uint32_t self = Internal::currentThread().id;
    bool any = false;
    for (Internal::LogStreamState* s = head; s != nullptr; s = s->next) {
        // Only this thread writes self into holder, and holds is then this thread's own count.
        s->holdsAtFork = s->holder.load(std::memory_order_relaxed) == self ? s->holds : 0;
        any = any || s->holdsAtFork != 0;
    }
    return any;
}

void LogManagerFork::prepare() {
    LogManager* manager = LogManager::pLogManager_;
    tlsTaken = Taken{manager, nullptr, ThreadID()};
    if (manager == nullptr)
        return;
    Internal::LogStreamState* head = manager->published_.load(std::memory_order_acquire);
    for (;;) {
        if (noteOwnLockers(head))
            takeFreeStreams(head);
        else
            lockStreams(head);
        manager->mutex_.lock();
        Internal::LogStreamState* now = manager->published_.load(std::memory_order_acquire);
        if (now == head)
            break;
        manager->mutex_.unlock();
        unlockStreams(head);
        head = now;
    }
    tlsTaken.streams = head;
    // Nothing buffered is copied into the child: each process writes only what it logs itself.
    for (Internal::LogStreamState* s = head; s != nullptr; s = s->next) {
        LogStream& stream = *s->owner;
        if (!s->takenAtFork)
            continue; // the child forgets what it copied of it
        try {
            stream.writeOut(true);
        } catch (...) {
            // std::cout with an exception mask of the program's: nothing may leave fork()
        }
    }
}

void LogManagerFork::parent() {
    const Taken taken = tlsTaken;
    if (taken.manager == nullptr)
        return;
    taken.manager->mutex_.unlock();
    unlockStreams(taken.streams);
}

// The locks the parent's thread holds cannot be released by the child's (a recursive mutex knows
// its owner, and the child's thread is another), and no other thread lives on: each is made anew,
// and taken again as often as the forking thread's own lockers hold it, so that they release it.
// The child's thread has an identity of its own (the thread cache's handler, registered first,
// has renewed it) and takes over the forking thread's indentation. A stream the handler did not
// take was in use by another thread of the parent and starts afresh.
void LogManagerFork::child() {
    const Taken taken = tlsTaken;
    if (taken.manager == nullptr)
        return;
    ::new (static_cast<void*>(&taken.manager->mutex_)) std::recursive_mutex();
    const ThreadID self;
    const std::uint32_t selfId = Internal::currentThread().id;
    for (Internal::LogStreamState* s = taken.streams; s != nullptr; s = s->next) {
        std::recursive_mutex& mutex = s->owner->mutex_;
        ::new (static_cast<void*>(&mutex)) std::recursive_mutex();
        s->owner->continueAfterFork(s->takenAtFork, *taken.thread, self);
        for (unsigned i = 0; i < s->holdsAtFork; ++i)
            mutex.lock();
        s->holds = s->holdsAtFork;
        s->holder.store(s->holds != 0 ? selfId : 0, std::memory_order_relaxed);
    }
}

} // namespace Logging

namespace Internal {

void registerForkHandlers() {
    registerThreadForkHandler();
    static const bool registered = Internal::Platform::registerForkHandlers(
        &Logging::LogManagerFork::prepare, &Logging::LogManagerFork::parent, &Logging::LogManagerFork::child);
    static_cast<void>(registered);
}

} // namespace Internal
} // namespace ZIR
