// The start of a log line: the prefix writer, its items in order and the indentation.

#include "core/logging/LinePrefix.h"

#include <gtest/gtest.h>

#include <climits>
#include <sstream>
#include <string>
#include <vector>

using namespace ZIR::Internal;

namespace {

// A destination that keeps what it is given and counts the writes.
class RecordingBuffer : public std::stringbuf {
public:
    int writes = 0;

protected:
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        ++writes;
        return std::stringbuf::xsputn(s, n);
    }
};

std::string prefixOf(const std::vector<std::string>& items, int indent, int* writes = nullptr) {
    RecordingBuffer dest;
    LinePrefixWriter prefix(dest);
    for (const std::string& item : items)
        prefix.item(item);
    prefix.finish(indent);
    if (writes != nullptr)
        *writes = dest.writes;
    return dest.str();
}

} // namespace

TEST(LinePrefix, ItemsInOrderThenIndentationPlusOneSpaces) {
    const std::string date = "2021/03/03 09:05:03";
    struct Case {
        std::vector<std::string> items;
        int indent;
        std::string prefix;
    };
    const Case cases[] = {
        {{}, 0, " "},
        {{}, 3, "    "},
        {{}, -1, ""},
        {{}, INT_MIN, ""},
        {{"5120"}, 0, "5120  "},
        {{date}, 0, date + "  "},
        {{"5120", date}, 2, "5120 " + date + "    "},
        {{"5120", date}, -1, "5120 " + date + " "},
        {{""}, 0, "  "}, // an empty item still takes its space
    };
    for (const Case& c : cases)
        EXPECT_EQ(prefixOf(c.items, c.indent), c.prefix) << "indent " << c.indent;
}

TEST(LinePrefix, AShortPrefixIsOneWrite) {
    int writes = 0;
    EXPECT_EQ(prefixOf({"5120", "2021/03/03 09:05:03"}, 40, &writes).size(), 5u + 20u + 41u);
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(prefixOf({}, -1, &writes), "");
    EXPECT_EQ(writes, 0);
}

// Longer than the writer's buffer: everything arrives, in order, in several writes.
TEST(LinePrefix, LongPrefixesArriveWhole) {
    const std::string longItem(300, 'i');
    EXPECT_EQ(prefixOf({"a", longItem, "b"}, 0), "a " + longItem + " b  ");
    EXPECT_EQ(prefixOf({}, 1000), std::string(1001, ' '));
    EXPECT_EQ(prefixOf({"5120"}, 250), "5120 " + std::string(251, ' '));
    const std::string item127(127, 'x'); // with its space exactly the buffer
    EXPECT_EQ(prefixOf({item127, item127}, 0), item127 + " " + item127 + "  ");
}

// A destination that takes nothing: the writer neither loops nor fails.
TEST(LinePrefix, RefusingDestination) {
    class Refusing : public std::streambuf {}; // no put area, and overflow refuses
    Refusing dest;
    LinePrefixWriter prefix(dest);
    prefix.item("5120");
    prefix.finish(500);
    SUCCEED();
}
