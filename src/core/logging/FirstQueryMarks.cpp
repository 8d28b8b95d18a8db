// FirstQueryMarks: the per-thread marks of the log manager's first queries in progress.

#include "core/logging/FirstQueryMarks.h"

namespace ZIR {
namespace Internal {

namespace {

struct FirstQueries {
    unsigned count;
    unsigned indices[FirstQueryScope::kDepth];
};

thread_local FirstQueries tlsFirstQueries = {0, {}};

} // namespace

FirstQueryScope::FirstQueryScope(unsigned index) : entered_(false) {
    FirstQueries& queries = tlsFirstQueries;
    for (unsigned i = 0; i < queries.count; ++i)
        if (queries.indices[i] == index)
            return;
    if (queries.count == kDepth)
        return;
    queries.indices[queries.count++] = index;
    entered_ = true;
}

FirstQueryScope::~FirstQueryScope() {
    if (entered_)
        --tlsFirstQueries.count;
}

} // namespace Internal
} // namespace ZIR
