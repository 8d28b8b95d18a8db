// The file writer of file targets: its buffer only once the file is open, complete lines when the
// buffer fills, what a child after fork forgets, and writes that the system takes in part,
// refuses, or breaks off for a signal.

#include "core/logging/LogFile.h"

#include "support/CountingHooks.h"

#include "support/FileLock.h"
#include "support/Process.h"

#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

using ZIR::Internal::LogFile;

namespace {

class TempPath {
public:
    explicit TempPath(const std::string& tag)
        : path_(testing::TempDir() + "zir_logfile_" + tag + "_" + std::to_string(ZIRTest::testProcessId())) {
        std::remove(path_.c_str());
    }
    ~TempPath() { std::remove(path_.c_str()); }
    const char* c_str() const { return path_.c_str(); }

private:
    std::string path_;
};

std::string contents(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

std::streamsize put(LogFile& file, const std::string& text) {
    return file.sputn(text.data(), static_cast<std::streamsize>(text.size()));
}

// Lines of 100 characters: "line <n>" padded with dots, then "\n".
std::string line(int n) {
    std::string text = "line " + std::to_string(n);
    text.resize(99, '.');
    return text + "\n";
}

// Puts line(0), line(1), ... until the file takes one of them only in part or not at all; all
// gets what it took. The number of that line, or -1 when 3000 lines went in whole.
int putUntilRefused(LogFile& file, std::string& all) {
    for (int i = 0; i < 3000; ++i) {
        const std::string text = line(i);
        const std::streamsize taken = put(file, text);
        all += text.substr(0, static_cast<std::size_t>(taken));
        if (taken < static_cast<std::streamsize>(text.size()))
            return i;
    }
    return -1;
}

} // namespace

TEST(LogFile, TruncatesOrKeepsAndWritesOutAtTheEnd) {
    TempPath path("truncate");
    {
        std::ofstream old(path.c_str(), std::ios::binary);
        old << "old\n";
    }
    {
        LogFile kept(path.c_str(), false);
        ASSERT_TRUE(kept.isOpen());
        EXPECT_EQ(contents(path.c_str()), "old\n");
        kept.truncate();
        put(kept, "new\nunfinished");
        EXPECT_EQ(kept.pending(), 14u);
        EXPECT_EQ(contents(path.c_str()), ""); // still in the buffer
    }
    EXPECT_EQ(contents(path.c_str()), "new\nunfinished");
    { LogFile emptied(path.c_str(), true); }
    EXPECT_EQ(contents(path.c_str()), "");
}

TEST(LogFile, BufferOnlyOnceTheFileIsOpen) {
    ZIRTest::useCountingHooks();
    {
        const ZIRTest::AllocationWindow window;
        LogFile missing("/nonexistent-zir-folder/x.log", true);
        EXPECT_FALSE(missing.isOpen());
        EXPECT_EQ(window.allocations(), 0);
        EXPECT_EQ(put(missing, "lost\n"), 0);
        EXPECT_EQ(missing.sputc('x'), std::char_traits<char>::eof());
        EXPECT_FALSE(missing.writeOutAll());
        missing.truncate(); // nothing to empty, nothing happens
    }
    TempPath path("hooks");
    const ZIRTest::AllocationWindow window;
    {
        LogFile file(path.c_str(), true);
        EXPECT_EQ(window.allocations(), 1); // the buffer, from the hooks
        put(file, "x\n");
    }
    EXPECT_EQ(window.outstanding(), 0);
}

TEST(LogFile, AFullBufferWritesItsCompleteLines) {
    TempPath path("lines");
    LogFile file(path.c_str(), true);
    const std::size_t perBuffer = LogFile::kBufferSize / 100; // whole lines that fit
    std::string all;
    for (int i = 0; i <= static_cast<int>(perBuffer); ++i) {
        all += line(i);
        put(file, line(i));
    }
    // The line that did not fit began in the full buffer: everything before it went out.
    const std::string written = contents(path.c_str());
    EXPECT_EQ(written, all.substr(0, perBuffer * 100));
    EXPECT_EQ(file.pending(), 100u);
    // A buffer holding one unfinished line goes out whole.
    TempPath longPath("long-line");
    LogFile longLine(longPath.c_str(), true);
    const std::string endless(LogFile::kBufferSize + 10, 'x');
    EXPECT_EQ(put(longLine, endless), static_cast<std::streamsize>(endless.size()));
    EXPECT_EQ(contents(longPath.c_str()).size(), LogFile::kBufferSize);
    EXPECT_EQ(longLine.pending(), 10u);
}

TEST(LogFile, WriteOutLinesLeavesTheUnfinishedLine) {
    TempPath path("write-out");
    LogFile file(path.c_str(), true);
    put(file, "one\ntwo\nthr");
    EXPECT_TRUE(file.writeOutLines());
    EXPECT_EQ(contents(path.c_str()), "one\ntwo\n");
    EXPECT_EQ(file.pending(), 3u);
    EXPECT_TRUE(file.writeOutLines()); // no complete line: nothing to do
    put(file, "ee\n");
    EXPECT_TRUE(file.writeOutAll());
    EXPECT_EQ(contents(path.c_str()), "one\ntwo\nthree\n");
    EXPECT_EQ(file.pending(), 0u);
}

// What a child after fork does with the parent's pending bytes: it forgets the complete lines and
// keeps an unfinished one (its own copy of a line being written), or forgets everything.
TEST(LogFile, DiscardingForgetsTheCompleteLinesOrEverything) {
    TempPath path("discard");
    LogFile file(path.c_str(), true);
    put(file, "one\ntwo\nthr");
    file.discardCompleteLines();
    EXPECT_EQ(file.pending(), 3u);
    file.discardCompleteLines(); // no complete line: nothing to forget
    EXPECT_EQ(file.pending(), 3u);
    put(file, "ee\nfour");
    EXPECT_TRUE(file.writeOutLines());
    EXPECT_EQ(contents(path.c_str()), "three\n");
    file.discardPending();
    EXPECT_EQ(file.pending(), 0u);
    put(file, "five\n");
    EXPECT_TRUE(file.writeOutAll());
    EXPECT_EQ(contents(path.c_str()), "three\nfive\n");
}

// A file size limit makes the system take writes in part and then refuse them, as a full disk
// does; raised again, the writes go on. Run in a child: the limit is the process's. Windows has no
// such limit: there a lock on the bytes from the limit on refuses every write that reaches them
// (none is taken in part), and released, lets the writes go on.
TEST(LogFile, PartialAndRefusedWritesKeepExactlyTheBytesNotWritten) {
#if defined(_WIN32)
    TempPath path("limit");
    const unsigned long long limit = 150 * 1000 + 37; // inside a line
    std::string all;
    {
        LogFile file(path.c_str(), true);
        ASSERT_TRUE(file.isOpen());
        ZIRTest::FileLock lock(path.c_str(), limit);
        ASSERT_TRUE(lock.locked());
        const int refusedAt = putUntilRefused(file, all);
        if (refusedAt < 0)
            GTEST_SKIP() << "the lock refused no write: this system does not enforce byte-range locks on "
                            "writes (Wine does not)";
        EXPECT_LE(contents(path.c_str()).size(), limit);
        EXPECT_FALSE(file.writeOutAll()); // still refused
        lock.release();
        for (int i = refusedAt; i < refusedAt + 10; ++i) {
            const std::string text = i == refusedAt ? line(i).substr(all.size() % 100) : line(i);
            ASSERT_EQ(put(file, text), static_cast<std::streamsize>(text.size()));
            all += text;
        }
    }
    const std::string written = contents(path.c_str());
    EXPECT_TRUE(written == all) << written.size() << " bytes written of " << all.size();
#else
    TempPath path("limit");
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlim_t limit = 150 * 1000 + 37; // inside a line
        rlimit low{limit, RLIM_INFINITY};
        if (::setrlimit(RLIMIT_FSIZE, &low) != 0)
            ::_exit(2);
        std::string all;
        {
            LogFile file(path.c_str(), true);
            const int refusedAt = putUntilRefused(file, all);
            if (refusedAt < 0 || contents(path.c_str()).size() != limit)
                ::_exit(3);
            if (file.writeOutAll()) // still refused
                ::_exit(4);
            rlimit high{RLIM_INFINITY, RLIM_INFINITY};
            ::setrlimit(RLIMIT_FSIZE, &high);
            // Space again: what was kept goes out first, then the rest.
            for (int i = refusedAt; i < refusedAt + 10; ++i) {
                const std::string text = i == refusedAt ? line(i).substr(all.size() % 100) : line(i);
                if (put(file, text) != static_cast<std::streamsize>(text.size()))
                    ::_exit(5);
                all += text;
            }
        }
        ::_exit(contents(path.c_str()) == all ? 0 : 6);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
#endif
}

#if !defined(_WIN32)
namespace {
std::atomic<int> signals{0};
void countSignal(int) {
    ++signals;
}
} // namespace
#endif

// Writes to a pipe that is mostly full block; a signal without SA_RESTART breaks them off. The
// reader gets every byte once, in order.
TEST(LogFile, WritesInterruptedBySignalsAreRetried) {
#if defined(_WIN32)
    GTEST_SKIP() << "Windows has no signals that break off a write (and no named pipes in the file system)";
#else
    TempPath path("fifo");
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    struct sigaction action = {};
    action.sa_handler = &countSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0; // no SA_RESTART: a blocked write returns early
    struct sigaction previous = {};
    ASSERT_EQ(::sigaction(SIGUSR1, &action, &previous), 0);

    std::string expected;
    for (int i = 0; i < 6000; ++i)
        expected += line(i);
    std::string received;
    std::thread reader([&] {
        const int fd = ::open(path.c_str(), O_RDONLY);
        char block[4096];
        ssize_t n;
        while ((n = ::read(fd, block, sizeof block)) != 0) {
            if (n > 0)
                received.append(block, static_cast<std::size_t>(n));
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        ::close(fd);
    });
    std::atomic<bool> writing{true};
    pthread_t writerThread = ::pthread_self();
    std::thread interrupter([&] {
        while (writing.load()) {
            ::pthread_kill(writerThread, SIGUSR1);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    {
        LogFile file(path.c_str(), false);
        ASSERT_TRUE(file.isOpen());
        EXPECT_EQ(put(file, expected), static_cast<std::streamsize>(expected.size()));
    }
    writing = false;
    interrupter.join();
    reader.join();
    ::sigaction(SIGUSR1, &previous, nullptr);
    EXPECT_GT(signals.load(), 0);
    EXPECT_TRUE(received == expected) << received.size() << " bytes of " << expected.size();
#endif
}
