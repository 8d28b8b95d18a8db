// The per-thread indentation table of a log stream's inserter, and the notes of a thread's entries.

#include "core/logging/IndentTable.h"

#include "core/CurrentThread.h"

namespace ZIR {
namespace Internal {

namespace {

// The streams with this thread's indentation entry, noted under the identity `thread`; 0 is no
// stream. Written in a ring: the ninth stream takes the place of the first.
struct IndentNotes {
    static constexpr unsigned kCount = 8;
    std::uint32_t thread;
    std::uint64_t serials[kCount];
    unsigned next;
};

thread_local IndentNotes tlsIndentNotes = {0, {}, 0};

} // namespace

int indentOf(const IndentMap& table, const ThreadID& thread) {
    const IndentMap::const_iterator it = table.find(thread);
    return it != table.end() ? it->second : 0;
}

void setIndentOf(IndentMap& table, const ThreadID& thread, int indent) {
    table[thread] = indent;
}

bool hasEntry(const IndentMap& table, const ThreadID& thread) {
    return table.find(thread) != table.end();
}

// The node is born in a scratch map and extracted, which leaves it owned by the handle alone.
IndentMap::node_type makeEntry(const ThreadID& thread) {
    IndentMap scratch;
    scratch.emplace(thread, 0);
    return scratch.extract(scratch.begin());
}

void adoptEntry(IndentMap& table, IndentMap::node_type& node) {
    IndentMap::insert_return_type result = table.insert(std::move(node));
    // A refused insertion hands the node back in the result; without this move it would be
    // released here, under the caller's lock.
    if (!result.inserted)
        node = std::move(result.node);
}

void moveEntry(IndentMap& table, const ThreadID& from, const ThreadID& to) {
    const IndentMap::iterator source = table.find(from);
    if (source == table.end() || from == to)
        return;
    const IndentMap::iterator target = table.find(to);
    if (target != table.end()) {
        target->second = source->second;
        return;
    }
    IndentMap::node_type node = table.extract(source);
    // A key can be changed only while its node is outside the map; the insertion then finds its
    // new place in the order.
    node.key() = to;
    table.insert(std::move(node));
}

bool knowsIndentEntry(std::uint64_t streamSerial) {
    const IndentNotes& notes = tlsIndentNotes;
    if (notes.thread != currentThread().id)
        return false;
    for (std::uint64_t serial : notes.serials)
        if (serial == streamSerial)
            return true;
    return false;
}

void noteIndentEntry(std::uint64_t streamSerial) {
    IndentNotes& notes = tlsIndentNotes;
    const std::uint32_t self = currentThread().id;
    if (notes.thread != self)
        notes = IndentNotes{self, {}, 0};
    notes.serials[notes.next] = streamSerial;
    notes.next = (notes.next + 1) % IndentNotes::kCount;
}

} // namespace Internal
} // namespace ZIR
