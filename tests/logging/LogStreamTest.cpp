// Log streams on their targets: a file, standard output and the debugger, written by one thread
// or several.

#include "logging/LoggingTestSupport.h"

#include <zir/core/logging/DebuggerOstream.h>
#include <zir/core/logging/LogStream.h>
#include <zir/core/logging/LogStreamLocker.h>
#include <zir/core/logging/LoggingInserter.h>

#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <locale>
#include <sstream>
#include <string>
#include <thread>

using ZIR::Logging::DebuggerOstream;
using ZIR::Logging::LoggingInserter;
using ZIR::Logging::LogStream;
using ZIR::Logging::LogStreamLocker;
using ZIRLogTest::TempFile;

TEST(LogStreamTarget, FileIsTruncatedAndWrittenOnClose) {
    TempFile file("truncate");
    {
        std::ofstream old(file.path());
        old << "old content that must go\n";
    }
    {
        LogStream stream(ZIR::String(file.c_str()));
        // Nothing has been written yet, so the empty file shows that constructing the stream is
        // what removes the old content.
        EXPECT_EQ(ZIRLogTest::readFile(file.path()), "");
        LogStreamLocker locker(&stream);
        stream.setIndent(2);
        stream.ostr() << "value " << 42 << "\n";
        // A change of indentation counts from the next line. Indent 2 puts three spaces before
        // "value 42", the usual one and two more; indent 0 leaves one before "done".
        stream.setIndent(0);
        stream.ostr() << "done\n";
    }
    EXPECT_EQ(ZIRLogTest::readFile(file.path()), "   value 42\n done\n");
}

// The constructor does not throw for a file it can't open.
TEST(LogStreamTarget, UnopenableFileLosesTextSilently) {
    LogStream stream(ZIR::String("/nonexistent-directory-of-zir/x.log"));
    {
        LogStreamLocker locker(&stream);
        stream.ostr() << "lost\n";
    }
    // The stream stays in the bad state after the failed write, so further insertions are dropped
    // without an exception.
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
    // Text may still sit in the buffer of std::cout, and the capture sees only what has left it.
    std::cout.flush();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), ZIRLogTest::myThreadId() + "  to standard output\n");
}

TEST(LogStreamTarget, DebuggerWithoutDebuggerDropsEverythingAndSucceeds) {
    // Both standard streams are captured to show that, with no debugger attached, the text is
    // dropped and not sent to either of them instead.
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    {
        LogStream stream(ZIR::String("debugger"));
        LogStreamLocker locker(&stream);
        stream.ostr() << "nobody hears this\n" << 12345 << '\n';
        EXPECT_TRUE(stream.ostr().good());
        DebuggerOstream direct;
        // std::endl also flushes, so the flush has to succeed without a debugger as well.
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
        // Each thread sets its indentation once and then lets go of the stream. The other thread's
        // setting in between must not change it, because the indentation is kept per thread.
        auto writer = [&stream](int indent, const char* tag) {
            {
                LogStreamLocker locker(&stream);
                stream.setIndent(indent);
            }
            for (int i = 0; i < 200; ++i) {
                // Held for one pass of the loop, so the tag, the number and the newline stay
                // together on one line while the threads may alternate between lines.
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
        // rfind(x, 0) == 0 tests for a prefix. Indent 2 gives three spaces, so "a" is at position
        // 3 and its number at 4; indent 5 gives six, so "b" is at 6 and its number at 7. A mixed
        // or wrongly indented line fits neither and is reported.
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

// Numbers on a log stream are the standard stream's, flags, width and fill included: the same
// insertions into ostr() and into a std::ostringstream give the same lines.
TEST(LogStreamNumbers, AsTheStandardStreamWritesThem) {
    TempFile file("numbers");
    std::ostringstream expected;
    {
        LogStream stream(ZIR::String(file.c_str()));
        LogStreamLocker locker(&stream);
        // Each stream gets the whole sequence in one pass. Flags, precision and fill carry over
        // from one insertion to the next, so the lines must stay in the same order for both.
        for (std::ostream* out : {&stream.ostr(), static_cast<std::ostream*>(&expected)}) {
            *out << "frame " << 123456 << " tile (" << 7 << ", " << 33 << ") value " << std::fixed
                 << std::setprecision(6) << 0.123456 << "\n";
            *out << std::setw(8) << std::setfill('0') << std::internal << -42 << " " << std::hex
                 << std::showbase << std::uppercase << 3054 << std::dec << std::nouppercase << " "
                 << std::scientific << 1e-7 << " " << std::defaultfloat << std::setprecision(17) << 0.1
                 << "\n";
            *out << std::setfill(' ') << std::left << std::setw(7) << std::boolalpha << true << "|"
                 << std::noboolalpha << false << " " << LLONG_MIN << " " << ULLONG_MAX << " " << 2.5f << " "
                 << 1e300L << " " << std::hexfloat << 1.5 << "\n";
        }
    }
    std::string lines;
    // The log stream puts one space before each line, which is the only difference allowed between
    // the two outputs.
    for (const std::string& line : ZIRLogTest::splitLines(expected.str()))
        lines += " " + line + "\n";
    EXPECT_EQ(ZIRLogTest::readFile(file.path()), lines);
}

// A client that imbues ostr() with a locale of its own gets that locale's facets.
TEST(LogStreamNumbers, AClientsLocaleIsUsed) {
    struct Comma : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
        char do_thousands_sep() const override { return '.'; }
        // The character with value 3 asks for groups of three digits, so 1234567 is written as
        // 1.234.567.
        std::string do_grouping() const override { return "\3"; }
    };
    TempFile file("locale");
    {
        LogStream stream(ZIR::String(file.c_str()));
        LogStreamLocker locker(&stream);
        // The locale takes over the facet and deletes it with its last copy, so the bare new needs
        // no delete here.
        stream.ostr().imbue(std::locale(std::locale::classic(), new Comma));
        stream.ostr() << 1234567 << " " << std::fixed << std::setprecision(2) << 1234.5 << "\n";
        // Going back to the classic locale changes the separators only. The fixed format and the
        // precision of 2 stay set, so 1234.5 is still written as 1234.50.
        stream.ostr().imbue(std::locale::classic());
        stream.ostr() << 1234567 << " " << 1234.5 << "\n";
    }
    EXPECT_EQ(ZIRLogTest::readFile(file.path()), " 1.234.567 1.234,50\n 1234567 1234.50\n");
}
