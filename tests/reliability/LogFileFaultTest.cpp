// A file target on a filesystem that fills up: the lines written before the disk filled are in
// the file once, whatever the system took of each write; once space returns, the rest goes out
// at close, or after the client's clear() (and then the lines written after it too). Each case
// runs in a child process with a private mount namespace and a small tmpfs of its own; where the
// system does not allow that, the test is skipped with the reason.

#include "logging/LoggingTestSupport.h"

#include <zir/core/CoreLibrary.h>
#include <zir/core/logging/LogManager.h>
#include <zir/core/logging/LogStream.h>
#include <zir/core/logging/LogStreamLocker.h>

#include "support/Environment.h"

#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using ZIR::Core::Library;
using ZIR::Logging::LogManager;
using ZIRLogTest::childCheck;
using ZIRLogTest::childFailures;

namespace {

constexpr int kSkipped = 77;

#if defined(_WIN32)
int mountSmallTmpfs(const std::string&, int) {
    std::fprintf(stderr, "Windows lets no process mount a small filesystem of its own to fill\n");
    return kSkipped;
}
#else
bool writeText(const char* path, const char* text) {
    const int fd = ::open(path, O_WRONLY);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, text, std::strlen(text)) == static_cast<ssize_t>(std::strlen(text));
    ::close(fd);
    return ok;
}

// In the child: a mount namespace of its own (inside a user namespace when the process is not
// privileged) with a tmpfs of `kilobytes` at `dir`. Returns kSkipped with the reason on standard
// error where the system refuses.
int mountSmallTmpfs(const std::string& dir, int kilobytes) {
    if (::unshare(CLONE_NEWNS) != 0) {
        const uid_t uid = ::getuid();
        const gid_t gid = ::getgid();
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
            std::fprintf(stderr, "no private mount namespace: unshare: %s\n", std::strerror(errno));
            return kSkipped;
        }
        const std::string uidMap = "0 " + std::to_string(uid) + " 1";
        const std::string gidMap = "0 " + std::to_string(gid) + " 1";
        writeText("/proc/self/setgroups", "deny");
        if (!writeText("/proc/self/uid_map", uidMap.c_str()) ||
            !writeText("/proc/self/gid_map", gidMap.c_str())) {
            std::fprintf(stderr, "no user namespace mapping: %s\n", std::strerror(errno));
            return kSkipped;
        }
    }
    // Source and type are not read for a change of propagation (named all the same for checkers
    // that read every text argument).
    if (::mount("none", "/", "none", MS_REC | MS_PRIVATE, nullptr) != 0) {
        std::fprintf(stderr, "mounts cannot be made private: %s\n", std::strerror(errno));
        return kSkipped;
    }
    ::mkdir(dir.c_str(), 0700);
    const std::string options = "size=" + std::to_string(kilobytes) + "k";
    if (::mount("tmpfs", dir.c_str(), "tmpfs", 0, options.c_str()) != 0) {
        std::fprintf(stderr, "no tmpfs: mount: %s\n", std::strerror(errno));
        return kSkipped;
    }
    return 0;
}
#endif

bool fill(const std::string& path, std::size_t bytes) {
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (f == nullptr)
        return false;
    const std::vector<char> block(bytes, 'f');
    const bool ok = std::fwrite(block.data(), 1, block.size(), f) == block.size();
    return std::fclose(f) == 0 && ok;
}

const LogManager::LogIndex kFullLog{0, "DISKFULL"};

std::string numbered(int i) {
    return "line " + std::to_string(i);
}

// Writes numbered lines until ostr() goes bad; returns how many were written with ostr() good
// afterwards (the next one is the line the disk filled in).
int writeUntilBad(int from) {
    ZIR::Logging::LogStream& stream = LogManager::instance().getLogStream(kFullLog);
    for (int i = from; i < from + 1000000; ++i) {
        ZIR::Logging::LogStreamLocker locker(&stream);
        stream.ostr() << numbered(i) << "\n";
        if (stream.ostr().bad())
            return i - from;
    }
    return -1;
}

// The file holds, in order, the lines 0 to whole - 1, then possibly the torn start of line `whole`
// (the one the disk filled in), then the lines moreFrom to moreFrom + more - 1: every line once.
void checkLines(const std::string& text, int whole, int more = 0, int moreFrom = 0) {
    const std::vector<std::string> lines = ZIRLogTest::splitLines(text);
    std::size_t at = 0;
    int first = -1;
    for (int i = 0; i < whole && at < lines.size() && lines[at] == " " + numbered(i); ++i, ++at)
        first = i;
    childCheck(first == whole - 1, "the lines before the disk filled stop after line " +
                                       std::to_string(first) + " of " + std::to_string(whole));
    const std::string torn = " " + numbered(whole);
    if (at < lines.size() && lines[at].size() < torn.size() &&
        torn.compare(0, lines[at].size(), lines[at]) == 0)
        ++at;
    for (int i = moreFrom; i < moreFrom + more; ++i, ++at)
        childCheck(at < lines.size() && lines[at] == " " + numbered(i),
                   "line " + std::to_string(i) + " after clear()");
    childCheck(at == lines.size(), std::to_string(lines.size() - at) +
                                       " lines more than written, the first \"" +
                                       (at < lines.size() ? lines[at] : std::string()) + "\"");
}

void expectDiskFullCase(bool resume) {
    const ZIRLogTest::TempFile tmpfs("tmpfs");
    const std::string dir = tmpfs.path();
    const ZIRLogTest::ChildOutcome outcome = ZIRLogTest::inChild(ZIRLogTest::kChildTimeBound, [&] {
        const int mounted = mountSmallTmpfs(dir, 256);
        if (mounted != 0)
            return mounted;
        const std::string filler = dir + "/filler";
        const std::string log = dir + "/log.txt";
        if (!fill(filler, 128 * 1024)) {
            std::fprintf(stderr, "cannot fill the tmpfs\n");
            return 2;
        }
        ::setenv("DISKFULL_LOG", log.c_str(), 1);
        Library::initialize();
        childCheck(LogManager::instance().isEnabled(kFullLog), "the log is enabled");
        const int whole = writeUntilBad(0);
        childCheck(whole > 1000, "lines before the disk filled: " + std::to_string(whole));
        std::remove(filler.c_str());
        int more = 0;
        if (resume) {
            // Space is back: the client clears the state and goes on.
            ZIR::Logging::LogStream& stream = LogManager::instance().getLogStream(kFullLog);
            ZIR::Logging::LogStreamLocker locker(&stream);
            stream.ostr().clear();
            stream.ostr() << "\n"; // ends the torn line
            for (; more < 100; ++more)
                stream.ostr() << numbered(1000000 + more) << "\n";
            childCheck(stream.ostr().good(), "writes after clear() succeed");
        }
        Library::terminate();
        checkLines(ZIRLogTest::readFile(log), whole, more, 1000000);
        return childFailures() == 0 ? 0 : 1;
    });
    if (outcome.exited && outcome.status == kSkipped)
        GTEST_SKIP() << outcome.output;
    EXPECT_TRUE(outcome.ok()) << outcome.describe();
}

} // namespace

TEST(LogFileFaults, DiskFullThenSpaceAtCloseWritesNothingTwice) {
    expectDiskFullCase(false);
}

TEST(LogFileFaults, DiskFullThenClearResumesAndWritesNothingTwice) {
    expectDiskFullCase(true);
}
