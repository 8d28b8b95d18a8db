// ThreadID: the calling thread's identity and its decimal text.

#include <zir/core/ThreadID.h>

#include "core/CurrentThread.h"
#include "core/TextStream.h"

namespace ZIR {

ThreadID::ThreadID() : id_(Internal::currentThread().id) {}

ThreadID::ThreadID(no_such_thread) : id_(0) {}

String ThreadID::asString() const {
    Internal::TextStream out;
    out << id_;
    return out.str();
}

} // namespace ZIR
