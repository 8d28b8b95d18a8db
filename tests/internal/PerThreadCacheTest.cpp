// The per-thread caches of the log line path: the thread's identity and text, the date text, the
// streams with the thread's indentation entry, and the first queries in progress.

#include "core/PerThreadCache.h"

#include "core/platform/Platform.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace ZIR;
using namespace ZIR::Internal;

namespace {

// 3 March 2021, 09:05:03 UTC.
constexpr std::time_t kMarch3 = 1614762303;

void setZone(const char* tz) {
    ::setenv("TZ", tz, 1);
}

// "dddd/dd/dd dd:dd:dd", d a decimal digit.
bool looksLikeADate(const std::string& text) {
    const std::string pattern = "dddd/dd/dd dd:dd:dd";
    if (text.size() != pattern.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (pattern[i] == 'd' ? !(text[i] >= '0' && text[i] <= '9') : text[i] != pattern[i])
            return false;
    return true;
}

} // namespace

TEST(PerThreadCache, ThreadEntryIsTheSystemIdInDecimal) {
    const CurrentThread& entry = currentThread();
    EXPECT_EQ(entry.id, Internal::Platform::queryCurrentThreadId());
    EXPECT_EQ(std::string(entry.text()), std::to_string(entry.id));
    EXPECT_EQ(&currentThread(), &entry);                         // the same entry for the thread's life
    EXPECT_EQ(entry.id, static_cast<std::uint32_t>(::getpid())); // this is the main thread
}

TEST(PerThreadCache, EachThreadHasItsOwnEntry) {
    const CurrentThread& mine = currentThread();
    const std::uint32_t myId = mine.id;
    std::uint32_t otherId = 0;
    std::string otherText;
    const CurrentThread* otherEntry = nullptr;
    std::thread([&] {
        otherEntry = &currentThread();
        otherId = otherEntry->id;
        otherText = std::string(otherEntry->text());
    }).join();
    EXPECT_NE(otherId, 0u);
    EXPECT_NE(otherId, myId);
    EXPECT_NE(otherEntry, &mine);
    EXPECT_EQ(otherText, std::to_string(otherId));
    EXPECT_EQ(currentThread().id, myId);
}

// Only the forking thread lives on in the child, and it must not keep its parent's identity.
TEST(PerThreadCache, ChildAfterForkAsksAgain) {
    const std::uint32_t parent = currentThread().id;
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        const CurrentThread& entry = currentThread();
        const bool ok = entry.id != parent && entry.id == static_cast<std::uint32_t>(::getpid()) &&
                        std::string(entry.text()) == std::to_string(entry.id);
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(currentThread().id, parent);
}

// The text of a second is converted once: a zone change shows from the next second on.
TEST(PerThreadCache, DateTextIsKeptForItsSecond) {
    setZone("UTC0");
    dateTextAt(kMarch3 - 1); // whatever this thread converted before, kMarch3 is converted below
    EXPECT_EQ(dateTextAt(kMarch3), "2021/03/03 09:05:03");
    setZone("XXX-5"); // five hours east of UTC
    EXPECT_EQ(dateTextAt(kMarch3), "2021/03/03 09:05:03");
    EXPECT_EQ(dateTextAt(kMarch3 + 1), "2021/03/03 14:05:04");
    EXPECT_EQ(dateTextAt(kMarch3), "2021/03/03 14:05:03"); // another second: converted again
}

TEST(PerThreadCache, DateTextWithMillisecondsIsTheSecondsTextAndTheMilliseconds) {
    setZone("UTC0");
    EXPECT_EQ(dateTextMsAt({kMarch3, 5}), "2021/03/03 09:05:03.005");
    EXPECT_EQ(dateTextMsAt({kMarch3, 999}), "2021/03/03 09:05:03.999");
    EXPECT_EQ(dateTextMsAt({kMarch3 + 1, 0}), "2021/03/03 09:05:04.000");
    EXPECT_EQ(dateTextAt(kMarch3 + 1), "2021/03/03 09:05:04"); // the second's own text is untouched
    const std::string now(currentDateTextMs());
    ASSERT_EQ(now.size(), 23u);
    EXPECT_TRUE(looksLikeADate(now.substr(0, 19))) << now;
    EXPECT_EQ(now[19], '.');
    EXPECT_EQ(now.find_first_not_of("0123456789", 20), std::string::npos) << now;
}

TEST(PerThreadCache, EachThreadHasItsOwnDateText) {
    setZone("UTC0");
    const std::string_view mine = dateTextAt(kMarch3 + 60); // a second no other test converts
    std::string other;
    std::thread([&] { other = std::string(dateTextAt(kMarch3 + 86400)); }).join();
    EXPECT_EQ(other, "2021/03/04 09:05:03");
    EXPECT_EQ(mine, "2021/03/03 09:06:03"); // untouched by the other thread's conversion
}

TEST(PerThreadCache, CurrentDateTextIsTheCurrentSecond) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        const std::time_t before = std::time(nullptr);
        const std::string text(currentDateText());
        const std::string expected(dateTextAt(before));
        if (std::time(nullptr) != before)
            continue; // the second changed in between: try again
        EXPECT_TRUE(looksLikeADate(text)) << text;
        EXPECT_EQ(text, expected);
        return;
    }
    FAIL() << "the second changed on every attempt";
}

TEST(PerThreadCache, StreamsWithTheThreadsIndentationEntry) {
    constexpr std::uint64_t kBase = 1000000; // serials no stream of this process has
    EXPECT_FALSE(knowsIndentEntry(kBase));
    noteIndentEntry(kBase);
    EXPECT_TRUE(knowsIndentEntry(kBase));
    bool other = true;
    std::thread([&] { other = knowsIndentEntry(kBase); }).join();
    EXPECT_FALSE(other);
    // It notes the last eight streams: a ninth makes it forget the oldest.
    for (std::uint64_t s = 1; s <= 8; ++s)
        noteIndentEntry(kBase + s);
    EXPECT_FALSE(knowsIndentEntry(kBase));
    for (std::uint64_t s = 1; s <= 8; ++s)
        EXPECT_TRUE(knowsIndentEntry(kBase + s)) << s;
    // The child after fork is another thread: it knows of no entry.
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        currentThread(); // the entry of the child's thread
        ::_exit(knowsIndentEntry(kBase + 8) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(PerThreadCache, FirstQueriesInProgress) {
    {
        const FirstQueryScope outer(5);
        EXPECT_TRUE(outer.entered());
        {
            const FirstQueryScope same(5); // inside the first query of 5: told apart
            EXPECT_FALSE(same.entered());
            const FirstQueryScope other(6);
            EXPECT_TRUE(other.entered());
        }
        bool elsewhere = false;
        std::thread([&] { elsewhere = FirstQueryScope(5).entered(); }).join();
        EXPECT_TRUE(elsewhere); // another thread's first queries are its own
    }
    EXPECT_TRUE(FirstQueryScope(5).entered()); // over: 5 can be queried afresh
    // At most kDepth at once.
    std::vector<std::unique_ptr<FirstQueryScope>> nested;
    for (unsigned i = 0; i < FirstQueryScope::kDepth; ++i) {
        nested.push_back(std::make_unique<FirstQueryScope>(100 + i));
        EXPECT_TRUE(nested.back()->entered()) << i;
    }
    EXPECT_FALSE(FirstQueryScope(200).entered());
    nested.pop_back();
    EXPECT_TRUE(FirstQueryScope(200).entered());
}
