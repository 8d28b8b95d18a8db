// Where lines start in the text given to the inserter: the runs no prefix may interrupt, and the
// line state after a run the destination took in part.

#include "core/logging/LineStart.h"

#include <gtest/gtest.h>

#include <string>

using namespace ZIR::Internal;

// Against a plain search, for every length up to past the word-at-a-time limit, a "\n" at every
// place (or none), surrounded by characters one bit away from it.
TEST(LineStart, RunsEndAfterTheFirstNewline) {
    for (std::size_t length = 1; length <= 80; ++length) {
        for (std::size_t at = 0; at <= length; ++at) {
            std::string text(length, '\x0b'); // "\n" ^ 1
            for (std::size_t i = 0; i < length; i += 3)
                text[i] = '\x08';
            for (std::size_t i = 1; i < length; i += 5)
                text[i] = '\x8a'; // "\n" with the top bit
            if (at < length)
                text[at] = '\n';
            if (at + 2 < length)
                text[at + 2] = '\n'; // a later one changes nothing
            const std::size_t expected = at < length ? at + 1 : length;
            ASSERT_EQ(lineRun(text.data(), length), expected) << "length " << length << ", newline at " << at;
        }
    }
    const std::string log = "frame 123456 tile (7, 33)\nnext";
    EXPECT_EQ(lineRun(log.data(), log.size()), 26u);
    EXPECT_EQ(lineRun("\n", 1), 1u);
}

// The complete lines of a text: up to and including its last "\n" (the file writer's buffer).
TEST(LineStart, CompleteLinesEndAtTheLastNewline) {
    struct Case {
        const char* text;
        std::size_t complete;
    };
    const Case cases[] = {{"", 0}, {"x", 0}, {"\n", 1}, {"one\ntwo", 4}, {"one\ntwo\n", 8}, {"\n\nx", 2}};
    for (const Case& c : cases)
        EXPECT_EQ(throughLastNewline(c.text, std::string(c.text).size()), c.complete) << '"' << c.text << '"';
}

// The state a run leaves: the first refused character decides, or the run's last when all were
// taken (a refused "\n" still ends its line, as one character at a time would).
TEST(LineStart, StateAfterARunTakenWholeOrInPart) {
    struct Case {
        const char* run;
        std::size_t taken;
        bool atLineStart;
    };
    const Case cases[] = {
        {"ab\n", 3, true},  {"abc", 3, false}, {"ab\n", 2, true}, {"ab\n", 1, false},
        {"ab\n", 0, false}, {"\n", 0, true},   {"\n", 1, true},
    };
    for (const Case& c : cases) {
        const std::size_t length = std::string(c.run).size();
        EXPECT_EQ(atLineStartAfter(c.run, length, c.taken), c.atLineStart)
            << "\"" << c.run << "\", " << c.taken << " taken";
    }
}
