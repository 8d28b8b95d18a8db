// The filtering buffer: runs of text and single characters give the same bytes, also when the
// destination refuses some of them, and a flush stays in the buffer.

#include <zir/core/logging/FilteringOutputStreambuf.h>
#include <zir/core/logging/LoggingInserter.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <random>
#include <sstream>
#include <streambuf>
#include <string>

using ZIR::Logging::FilteringOStream;
using ZIR::Logging::LoggingInserter;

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

} // namespace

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
