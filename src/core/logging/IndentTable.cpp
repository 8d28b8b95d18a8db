// The per-thread indentation table of a log stream's inserter.

#include "core/logging/IndentTable.h"

namespace ZIR {
namespace Internal {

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

IndentMap::node_type makeEntry(const ThreadID& thread) {
    IndentMap scratch;
    scratch.emplace(thread, 0);
    return scratch.extract(scratch.begin());
}

void adoptEntry(IndentMap& table, IndentMap::node_type& node) {
    IndentMap::insert_return_type result = table.insert(std::move(node));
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
    node.key() = to;
    table.insert(std::move(node));
}

} // namespace Internal
} // namespace ZIR
