// The fork handlers of the logging subsystem, registered together (see ForkHandling.h).

#include "core/logging/ForkHandling.h"

#include <zir/core/ThreadID.h>
#include <zir/core/logging/LogManager.h>

#include "core/PerThreadCache.h"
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
