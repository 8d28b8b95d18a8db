// Log streams: the exact bytes of prefixed and indented lines, the filtering buffer, the targets.

#include "logging/LoggingTestSupport.h"

#include <zir/core/exceptions/InternalException.h>
#include <zir/core/logging/DebuggerOstream.h>
#include <zir/core/logging/FilteringOutputStreambuf.h>
#include <zir/core/logging/LogStream.h>
#include <zir/core/logging/LogStreamLocker.h>
#include <zir/core/logging/LoggingInserter.h>

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <thread>

using ZIR::Logging::DebuggerOstream;
using ZIR::Logging::FilteringOStream;
using ZIR::Logging::LoggingInserter;
using ZIR::Logging::LogStream;
using ZIR::Logging::LogStreamLocker;
using ZIRLogTest::TempFile;

namespace {

using LogOStream = FilteringOStream<LoggingInserter>;

// A destination that takes at most `capacity` characters and refuses the rest.
class LimitedBuf : public std::streambuf {
public:
    explicit LimitedBuf(std::size_t capacity) : capacity_(capacity) {}
    std::string text;
    std::size_t capacity_;

protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof()) || text.size() >= capacity_)
            return traits_type::eof();
        text.push_back(traits_type::to_char_type(c));
        return c;
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        const std::streamsize room =
            static_cast<std::streamsize>(capacity_ - std::min(capacity_, text.size()));
        const std::streamsize taken = std::min(room, n);
        text.append(s, static_cast<std::size_t>(taken));
        return taken;
    }
};

struct Formatted {
    std::ostringstream dest;
    LogOStream log{dest};
};

} // namespace

// ---- line format ----------------------------------------------------------------------------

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
        Formatted f;
        if (c.indent != 0)
            f.log.inserter().setIndent(c.indent);
        f.log << c.text;
        EXPECT_EQ(f.dest.str(), c.expected) << "indent " << c.indent << ", \"" << c.text << "\"";
    }
}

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

TEST(LineFormat, DateIsTodaysLocalTime) {
    Formatted f;
    f.log.inserter().setPrefixItems(LoggingInserter::kDateTime);
    const std::time_t before = std::time(nullptr);
    f.log << "x\n";
    const std::time_t after = std::time(nullptr);
    std::tm tb, ta;
    localtime_r(&before, &tb);
    localtime_r(&after, &ta);
    char b[32], a[32];
    std::strftime(b, sizeof b, "%Y/%m/%d %H:%M:%S", &tb);
    std::strftime(a, sizeof a, "%Y/%m/%d %H:%M:%S", &ta);
    const std::string got = f.dest.str().substr(0, std::strlen(b));
    EXPECT_TRUE(got == b || got == a) << got;
}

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
    original(*a.rdbuf(), 'b');
    copy(*b.rdbuf(), 'b');
    EXPECT_EQ(a.str(), "b"); // both continue the line they were copied in
    EXPECT_EQ(b.str(), "b");
    LoggingInserter assigned;
    assigned = copy;
    std::ostringstream c;
    assigned(*c.rdbuf(), '\n');
    assigned(*c.rdbuf(), 'z');
    EXPECT_EQ(c.str(), "\n" + ZIRLogTest::myThreadId() + "          z");
}

// ---- the filtering buffer -------------------------------------------------------------------

// Runs of text reach the inserter whole; the result must be the one of one character at a time,
// whatever the destination refuses and whatever is written after a refusal.
TEST(FilteringBuffer, RunsBehaveAsSingleCharacters) {
    std::mt19937 random(20240611u);
    const char alphabet[] = "ab\n\n x";
    for (int round = 0; round < 300; ++round) {
        std::string text;
        const int length = static_cast<int>(random() % 40);
        for (int i = 0; i < length; ++i)
            text.push_back(alphabet[random() % (sizeof alphabet - 1)]);
        const std::size_t capacity = random() % 80;
        const int indent = static_cast<int>(random() % 4) - 1;

        LimitedBuf runDest(capacity), charDest(capacity);
        std::ostream runTarget(&runDest), charTarget(&charDest);
        LogOStream runs(runTarget), chars(charTarget);
        for (LogOStream* s : {&runs, &chars}) {
            s->inserter().setIndent(indent);
            s->inserter().setPrefixItems(LoggingInserter::kThreadId);
        }
        runs << text;
        for (char c : text) {
            if (!chars.put(c))
                break;
        }
        ASSERT_EQ(runDest.text, charDest.text) << "round " << round;
        ASSERT_EQ(runs.bad(), chars.bad()) << "round " << round;

        // Room again: the line state left by the refusal carries on identically.
        runDest.capacity_ = charDest.capacity_ = 100000;
        runs.clear();
        chars.clear();
        runs << text << "tail\n";
        for (char c : text + "tail\n")
            chars.put(c);
        ASSERT_EQ(runDest.text, charDest.text) << "round " << round;
    }
}

TEST(FilteringBuffer, FlushDoesNotReachTheDestinationAndNullDestinationRefuses) {
    struct CountingSync : std::stringbuf {
        int syncs = 0;
        int sync() override {
            ++syncs;
            return 0;
        }
    } dest;
    std::ostream target(&dest);
    LogOStream log(target);
    log << "x" << std::flush;
    log.flush();
    EXPECT_EQ(dest.syncs, 0);
    EXPECT_EQ(dest.str(), " x");

    std::ostream nowhere(nullptr);
    LogOStream lost(nowhere);
    lost << "x";
    EXPECT_TRUE(lost.bad());
    lost.clear();
    lost.put('y');
    EXPECT_TRUE(lost.bad());
}

// ---- targets --------------------------------------------------------------------------------

TEST(LogStreamTarget, FileIsTruncatedAndWrittenOnClose) {
    TempFile file("truncate");
    {
        std::ofstream old(file.path());
        old << "old content that must go\n";
    }
    {
        LogStream stream(ZIR::String(file.c_str()));
        EXPECT_EQ(ZIRLogTest::readFile(file.path()), "");
        LogStreamLocker locker(&stream);
        stream.setIndent(2);
        stream.ostr() << "value " << 42 << "\n";
        stream.setIndent(0);
        stream.ostr() << "done\n";
    }
    EXPECT_EQ(ZIRLogTest::readFile(file.path()), "   value 42\n done\n");
}

TEST(LogStreamTarget, UnopenableFileLosesTextSilently) {
    LogStream stream(ZIR::String("/nonexistent-directory-of-zir/x.log"));
    {
        LogStreamLocker locker(&stream);
        stream.ostr() << "lost\n";
    }
    EXPECT_TRUE(stream.ostr().bad());
    stream.ostr() << "still lost\n";
    EXPECT_TRUE(stream.ostr().bad());
}

TEST(LogStreamTarget, CoutIsStandardOutput) {
    testing::internal::CaptureStdout();
    {
        LogStream stream(ZIR::String("cout"));
        stream.setPrefixItems(LoggingInserter::kThreadId);
        LogStreamLocker locker(&stream);
        stream.ostr() << "to standard output\n";
    }
    std::cout.flush();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), ZIRLogTest::myThreadId() + "  to standard output\n");
}

TEST(LogStreamTarget, DebuggerWithoutDebuggerDropsEverythingAndSucceeds) {
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    {
        LogStream stream(ZIR::String("debugger"));
        LogStreamLocker locker(&stream);
        stream.ostr() << "nobody hears this\n" << 12345 << '\n';
        EXPECT_TRUE(stream.ostr().good());
        DebuggerOstream direct;
        direct << "nor this" << std::endl;
        EXPECT_TRUE(direct.good());
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(LogStreamTarget, ThreadsWritingWholeLinesKeepTheirOwnIndentation) {
    TempFile file("threads");
    {
        LogStream stream(ZIR::String(file.c_str()));
        auto writer = [&stream](int indent, const char* tag) {
            {
                LogStreamLocker locker(&stream);
                stream.setIndent(indent);
            }
            for (int i = 0; i < 200; ++i) {
                LogStreamLocker locker(&stream);
                stream.ostr() << tag << i << "\n";
            }
        };
        std::thread a(writer, 2, "a"), b(writer, 5, "b");
        a.join();
        b.join();
    }
    int as = 0, bs = 0;
    for (const std::string& line : ZIRLogTest::splitLines(ZIRLogTest::readFile(file.path()))) {
        if (line.rfind("   a", 0) == 0 && line[4] != ' ')
            ++as;
        else if (line.rfind("      b", 0) == 0 && line[7] != ' ')
            ++bs;
        else
            ADD_FAILURE() << "\"" << line << "\"";
    }
    EXPECT_EQ(as, 200);
    EXPECT_EQ(bs, 200);
}

TEST(LogStreamLocker, NullStreamIsRefused) {
    EXPECT_THROW(LogStreamLocker locker(nullptr), ZIR::InternalException);
}

TEST(LogStreamLocker, IsReentrantAndReleases) {
    LogStream stream(ZIR::String("debugger"));
    {
        LogStreamLocker outer(&stream);
        LogStreamLocker inner(&stream);
    }
    bool lockedElsewhere = false;
    std::thread([&] {
        LogStreamLocker other(&stream);
        lockedElsewhere = true;
    }).join();
    EXPECT_TRUE(lockedElsewhere);
}
