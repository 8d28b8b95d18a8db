// The line prefix and indentation of the inserter: the exact bytes of prefixed and indented lines.

#include "logging/LoggingTestSupport.h"

#include <zir/core/logging/FilteringOutputStreambuf.h>
#include <zir/core/logging/LoggingInserter.h>

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <sstream>
#include <string>
#include <thread>

using ZIR::Logging::FilteringOStream;
using ZIR::Logging::LoggingInserter;

namespace {

using LogOStream = FilteringOStream<LoggingInserter>;

// Declaration order matters here: members are constructed top to bottom, so dest exists before log
// is bound to it. Text streamed into log passes through the inserter and collects in dest, where a
// test reads it back.
struct Formatted {
    std::ostringstream dest;
    LogOStream log{dest};
};

} // namespace

// A line starts with one separating space followed by the indentation, so indent 2 puts three
// spaces before the text and indent 4 puts five. A negative indent drops the separator as well,
// and -7 gives the same result as -1. The prefix is written when the first character of a line
// arrives, which is why empty text yields no output and nothing follows a final newline.
TEST(LineFormat, ExactBytesWithoutPrefixItems) {
    struct Case {
        int indent; // 0: never set
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {0, "x = 1\n", " x = 1\n"},
        {0, "\n", " \n"}, // an empty line gets the prefix too
        {0, "a\n\nb\n", " a\n \n b\n"},
        {0, "a\n", " a\n"}, // no dangling prefix after the last newline
        {0, "un", " un"},
        {2, "x = 1\n", "   x = 1\n"},
        {4, "a\nb\n", "     a\n     b\n"},
        {-1, "x\n", "x\n"},
        {-7, "x\ny\n", "x\ny\n"},
        {1, "", ""},
    };
    for (const Case& c : cases) {
        // A fresh stream for each case keeps an earlier indent, or a line left open as by "un",
        // from affecting the next expectation.
        Formatted f;
        if (c.indent != 0)
            f.log.inserter().setIndent(c.indent);
        f.log << c.text;
        EXPECT_EQ(f.dest.str(), c.expected) << "indent " << c.indent << ", \"" << c.text << "\"";
    }
}

// Each item brings its own trailing space, ahead of the separator and the indentation. With both
// items and indent 2, four spaces therefore follow the date: 1 + 1 + 2. With indent -1 only the
// date's own space is left.
TEST(LineFormat, ThreadThenDateThenIndentation) {
    const std::string thread = ZIRLogTest::myThreadId();
    const std::string date = ZIRLogTest::kDate;
    struct Case {
        unsigned int items;
        int indent;
        std::string expected; // pattern of the whole output (see ZIRLogTest::matches)
    };
    const Case cases[] = {
        {LoggingInserter::kThreadId, 0, thread + "  x = 1\n" + thread + "  y\n"},
        {LoggingInserter::kDateTime, 0, date + "  x = 1\n" + date + "  y\n"},
        {3, 2, thread + " " + date + "    x = 1\n" + thread + " " + date + "    y\n"},
        {3, -1, thread + " " + date + " x = 1\n" + thread + " " + date + " y\n"},
    };
    for (const Case& c : cases) {
        Formatted f;
        f.log.inserter().setPrefixItems(c.items);
        f.log.inserter().setIndent(c.indent);
        f.log << "x = 1\ny\n";
        EXPECT_TRUE(ZIRLogTest::matches(f.dest.str(), c.expected))
            << "items " << c.items << ": \"" << f.dest.str() << "\"";
    }
    // Bits other than the two items do nothing.
    Formatted unknown;
    unknown.log.inserter().setPrefixItems(4u | 8u | 0x80000000u);
    unknown.log << "x = 1\n";
    EXPECT_EQ(unknown.dest.str(), " x = 1\n");
}

// The item with milliseconds stands where the date and time stand, once, also when both are set.
TEST(LineFormat, DateAndTimeWithMilliseconds) {
    const std::string thread = ZIRLogTest::myThreadId();
    const std::string ms = ZIRLogTest::kDateMs;
    struct Case {
        unsigned int items;
        std::string expected;
    };
    const Case cases[] = {
        {LoggingInserter::kDateTimeMs, ms + "  x\n"},
        {LoggingInserter::kDateTimeMs | LoggingInserter::kDateTime, ms + "  x\n"},
        {LoggingInserter::kDateTimeMs | LoggingInserter::kThreadId, thread + " " + ms + "  x\n"},
    };
    for (const Case& c : cases) {
        Formatted f;
        f.log.inserter().setPrefixItems(c.items);
        f.log << "x\n";
        EXPECT_TRUE(ZIRLogTest::matches(f.dest.str(), c.expected))
            << "items " << c.items << ": \"" << f.dest.str() << "\"";
    }
}

TEST(LineFormat, DateIsTodaysLocalTime) {
    Formatted f;
    f.log.inserter().setPrefixItems(LoggingInserter::kDateTime);
    const std::time_t before = std::time(nullptr);
    f.log << "x\n";
    const std::time_t after = std::time(nullptr);
    // The result is copied out because localtime may reuse one static object, which the next call
    // would overwrite.
    const std::tm tb = *std::localtime(&before); // one thread: the shared result is safe
    const std::tm ta = *std::localtime(&after);
    char b[32], a[32];
    std::strftime(b, sizeof b, "%Y/%m/%d %H:%M:%S", &tb);
    std::strftime(a, sizeof a, "%Y/%m/%d %H:%M:%S", &ta);
    // The clock may move to the next second during the write, so the stamp may equal the reading
    // taken before or after it. Cutting to the length of b, 19 characters, removes the spaces and
    // text behind the stamp.
    const std::string got = f.dest.str().substr(0, std::strlen(b));
    EXPECT_TRUE(got == b || got == a) << got;
}

// Each call adds its bits to those already set, so passing 0 clears nothing. The thread id still
// comes first although it was set last: the output order does not depend on the order of the
// calls.
TEST(LineFormat, PrefixItemsAccumulate) {
    LoggingInserter inserter;
    inserter.setPrefixItems(LoggingInserter::kDateTime);
    inserter.setPrefixItems(LoggingInserter::kThreadId);
    inserter.setPrefixItems(0);
    std::ostringstream dest;
    inserter(*dest.rdbuf(), 'x');
    EXPECT_TRUE(ZIRLogTest::matches(dest.str(), ZIRLogTest::myThreadId() + " " + ZIRLogTest::kDate + "  x"))
        << dest.str();
}

TEST(LineFormat, IndentationIsPerThread) {
    LoggingInserter inserter;
    inserter.setIndent(6);
    // 99 differs from both expected values, so a result that was never assigned would show up.
    int other = 99, otherAfterSet = 99;
    std::thread([&] {
        other = inserter.getIndent();
        inserter.setIndent(-3);
        otherAfterSet = inserter.getIndent();
    }).join();
    EXPECT_EQ(other, 0);
    EXPECT_EQ(otherAfterSet, -3);
    EXPECT_EQ(inserter.getIndent(), 6);
    inserter.setIndent(0);
    EXPECT_EQ(inserter.getIndent(), 0);
}

TEST(LineFormat, CopyOfTheInserterIsDeep) {
    LoggingInserter original;
    original.setIndent(2);
    std::ostringstream first;
    original(*first.rdbuf(), 'a'); // original is now inside a line
    LoggingInserter copy(original);
    copy.setIndent(8);
    copy.setPrefixItems(LoggingInserter::kThreadId);
    EXPECT_EQ(original.getIndent(), 2);
    std::ostringstream a, b;
    // Being inside a line is state of the inserter, not of the destination. Both therefore write a
    // bare 'b' even into new, empty buffers, and the copy's thread id has to wait for its next
    // line.
    original(*a.rdbuf(), 'b');
    copy(*b.rdbuf(), 'b');
    EXPECT_EQ(a.str(), "b"); // both continue the line they were copied in
    EXPECT_EQ(b.str(), "b");
    LoggingInserter assigned;
    assigned = copy;
    std::ostringstream c;
    // The assigned inserter is also inside a line, so the newline goes out without a prefix and
    // ends that line. The 'z' then opens a new one with the copied settings: thread id, its space,
    // the separator and 8 of indentation, ten spaces in all.
    assigned(*c.rdbuf(), '\n');
    assigned(*c.rdbuf(), 'z');
    EXPECT_EQ(c.str(), "\n" + ZIRLogTest::myThreadId() + "          z");
}
