#include "core/logging/LogManagerFork.h"

#include <zir/core/logging/DebuggerOstream.h>
#include <zir/core/logging/LogManager.h>
#include <zir/core/logging/LogStream.h>

#include "core/logging/LogFile.h"
#include "core/logging/LogStreamState.h"
#include "core/platform/Platform.h"

#include <mutex>
#include <new>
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
};

thread_local Taken tlsTaken = {nullptr, nullptr};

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
            return;
        for (Internal::LogStreamState* s = head; s != refused; s = s->next) {
            if (s != first)
                s->owner->mutex_.unlock();
        }
        first->owner->mutex_.unlock();
        first = refused;
        std::this_thread::yield();
    }
}

void LogManagerFork::unlockStreams(Internal::LogStreamState* head, Internal::LogStreamState* end) {
    for (Internal::LogStreamState* s = head; s != end; s = s->next)
        s->owner->mutex_.unlock();
}

void LogManagerFork::prepare() {
    LogManager* manager = LogManager::pLogManager_;
    tlsTaken = Taken{manager, nullptr};
    if (manager == nullptr)
        return;
    Internal::LogStreamState* head = manager->published_.load(std::memory_order_acquire);
    for (;;) {
        lockStreams(head);
        manager->mutex_.lock();
        Internal::LogStreamState* now = manager->published_.load(std::memory_order_acquire);
        if (now == head)
            break;
        manager->mutex_.unlock();
        unlockStreams(head, nullptr);
        head = now;
    }
    tlsTaken.streams = head;
    // Nothing buffered is copied into the child: each process writes only what it logs itself.
    for (Internal::LogStreamState* s = head; s != nullptr; s = s->next) {
        LogStream& stream = *s->owner;
        if (stream.pFile_ != nullptr) {
            stream.pFile_->writeOutAll();
        } else if (stream.pDebuggerStream_ == nullptr) {
            try {
                stream.pTarget_->flush(); // standard output's buffer
            } catch (...) {
                // std::cout with an exception mask of the program's: nothing may leave fork()
            }
        }
    }
}

void LogManagerFork::parent() {
    const Taken taken = tlsTaken;
    if (taken.manager == nullptr)
        return;
    taken.manager->mutex_.unlock();
    unlockStreams(taken.streams, nullptr);
}

// The locks the parent's thread holds cannot be released by the child's (a recursive mutex knows
// its owner, and the child's thread is another), and no other thread lives on: each is made anew,
// unlocked. Nothing else needs repair: every buffer was written out and no line was begun.
void LogManagerFork::child() {
    const Taken taken = tlsTaken;
    if (taken.manager == nullptr)
        return;
    ::new (static_cast<void*>(&taken.manager->mutex_)) std::recursive_mutex();
    for (Internal::LogStreamState* s = taken.streams; s != nullptr; s = s->next)
        ::new (static_cast<void*>(&s->owner->mutex_)) std::recursive_mutex();
}

} // namespace Logging

namespace Internal {

void registerForkHandlers() {
    static const bool registered = Platform::registerForkHandlers(
        &Logging::LogManagerFork::prepare, &Logging::LogManagerFork::parent, &Logging::LogManagerFork::child);
    static_cast<void>(registered);
}

} // namespace Internal
} // namespace ZIR
