// The per-thread indentation table of a log stream's inserter, and the notes of a thread's entries.
#ifndef ZIR_SRC_CORE_LOGGING_INDENTTABLE_H
#define ZIR_SRC_CORE_LOGGING_INDENTTABLE_H

// Internal: the per-thread indentation table of a LoggingInserter, an ordered map from a thread's
// ThreadID to its indentation. A thread without an entry has indentation 0; entries are never
// removed. Only the thread itself ever makes or changes its entry, and whoever reads or changes
// the table holds its owner's lock.
//
// The one step that allocates, making an entry, can be split from the step that changes the table:
// makeEntry builds the node outside any lock and adoptEntry links it in without allocating, so
// that a thread's first use of a stream calls no allocation hook under the stream's lock.

#include <zir/core/ThreadID.h>
#include <zir/core/memory/ZIRAllocator.h>

#include <cstdint>
#include <functional>
#include <map>
#include <utility>

namespace ZIR {
namespace Internal {

// The type of LoggingInserter's table (the same type: the inserter's header spells it out too).
using IndentMap = std::map<ThreadID, int, std::less<ThreadID>, ZIRAllocator<std::pair<const ThreadID, int>>>;

int indentOf(const IndentMap& table, const ThreadID& thread);
// Creates or overwrites the thread's entry; allocates when it creates one.
void setIndentOf(IndentMap& table, const ThreadID& thread, int indent);
bool hasEntry(const IndentMap& table, const ThreadID& thread);

// A node for the thread's entry at indentation 0, not yet in any table; allocates.
IndentMap::node_type makeEntry(const ThreadID& thread);
// Links the node into the table without allocating. When the thread has an entry already, the
// table is unchanged and the node stays in the handle (released with it).
void adoptEntry(IndentMap& table, IndentMap::node_type& node);

// Gives thread `to` the indentation of thread `from`, without allocating or releasing: the entry
// of `from` becomes the entry of `to`, or, when `to` has one already, that one takes the value.
// Nothing changes when `from` has no entry. (The child after fork: its thread has a new identity.)
void moveEntry(IndentMap& table, const ThreadID& from, const ThreadID& to);

// The calling thread's notes of the streams in which it has made its indentation entry, by the
// streams' serial numbers (never reused), so that a writer knows without the stream's lock that
// its entry exists. It notes the last few streams it used; an older one may be forgotten (then the
// caller looks in the stream's table again). The notes belong to the identity the thread had when
// it made them: in the child after fork, where the thread has a new one, they count for nothing.
bool knowsIndentEntry(std::uint64_t streamSerial);
void noteIndentEntry(std::uint64_t streamSerial);

} // namespace Internal
} // namespace ZIR

#endif
