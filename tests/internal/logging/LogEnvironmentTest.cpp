// The parsers of a log's environment variables, N_LOG, N_LEVEL, N_PREFIX and N_FLUSH, on the values
// themselves (null standing for an unset variable).

#include "core/logging/LogEnvironment.h"

#include <zir/core/logging/LoggingInserter.h>

#include "support/Environment.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

using namespace ZIR;
using namespace ZIR::Internal;

namespace {

constexpr unsigned int kDate = Logging::LoggingInserter::kDateTime;
constexpr unsigned int kThread = Logging::LoggingInserter::kThreadId;
constexpr unsigned int kDateMs = Logging::LoggingInserter::kDateTimeMs;

// Turns the library's strings into std::string, so that a result compares directly with the
// expected lists written out in the case tables.
std::vector<std::string> plain(const StringVector& items) {
    return convertString(items);
}

} // namespace

// Sets real variables of the process and leaves them set afterwards. The other tests of this file
// hand their values straight to the parsers and need no environment.
TEST(LogEnvironment, VariablesAreTheNameAndASuffix) {
    ::setenv("ZIRENV_LOG", "target", 1);
    ::setenv("ZIRENV_LEVEL", "7", 1);
    ::unsetenv("ZIRENV_PREFIX");
    ::setenv("zirenv_PREFIX", "datetime", 1); // the name is asked for as it is, letter case included
    const String name("ZIRENV");
    ASSERT_NE(logVariable(name, kLogTargetSuffix), nullptr);
    EXPECT_STREQ(logVariable(name, kLogTargetSuffix), "target");
    EXPECT_STREQ(logVariable(name, kLogLevelSuffix), "7");
    // Where letter case is ignored, both spellings are one variable, so ZIRENV_PREFIX has to be
    // unset before zirenv_PREFIX is set; the other way round would remove the value expected here.
    if (ZIRTest::kEnvironmentNamesIgnoreCase) // Windows: zirenv_PREFIX is ZIRENV_PREFIX
        EXPECT_STREQ(logVariable(name, kLogPrefixSuffix), "datetime");
    else
        EXPECT_EQ(logVariable(name, kLogPrefixSuffix), nullptr);
}

TEST(LogEnvironment, TargetIsTheValueVerbatim) {
    // Unset and empty give the same empty target, so a caller cannot tell them apart from the
    // result.
    EXPECT_EQ(logTarget(nullptr), String());
    EXPECT_EQ(logTarget(""), String());
    EXPECT_EQ(logTarget("cout"), String("cout"));
    EXPECT_EQ(logTarget(" cout\t"), String(" cout\t"));
    EXPECT_EQ(logTarget("./a b.log"), String("./a b.log"));
}

// Unlike the target, the level does tell unset from empty: null gives INT_MIN, while "" reads as
// 0, as does text without a leading number.
TEST(LogEnvironment, LevelIsAtoiClampedAndUnsetIsTheLowest) {
    EXPECT_EQ(logLevel(nullptr), INT_MIN);
    EXPECT_EQ(logLevel(""), 0);
    EXPECT_EQ(logLevel("abc"), 0);
    EXPECT_EQ(logLevel("3"), 3);
    EXPECT_EQ(logLevel("  -7 apples"), -7);
    // Too large for an int. The C standard leaves atoi undefined for such values, so the clamping
    // cannot be left to a bare atoi call.
    EXPECT_EQ(logLevel("99999999999"), INT_MAX);
    EXPECT_EQ(logLevel("-99999999999"), INT_MIN);
}

TEST(LogEnvironment, FlushIsOnForAnyValueButEmptyAndZero) {
    EXPECT_FALSE(logFlush(nullptr));
    EXPECT_FALSE(logFlush(""));
    EXPECT_FALSE(logFlush("0"));
    // Only the exact text "0" switches flushing off. The value is compared as text and not as a
    // number, so "00" and " 0" count as on.
    for (const char* on : {"1", "yes", "00", " 0", "0 ", "false", "-1"})
        EXPECT_TRUE(logFlush(on)) << "\"" << on << "\"";
}

// The value is cut at each ";", each item is reduced to its first word, and the flags of the known
// words are combined. In "datetimes;thread id;date" the words are "datetimes", "thread" and
// "date"; none matches exactly, so the result is 0. Naming both date forms keeps both flags: the
// parser does not choose between them.
TEST(LogEnvironment, PrefixItemsAreExactFirstWords) {
    struct Case {
        const char* value;
        unsigned int expected;
    };
    const Case cases[] = {
        {nullptr, 0},
        {"", 0},
        {"datetime", kDate},
        {"threadid", kThread},
        {"datetime;threadid", kDate | kThread},
        {"threadid;datetime", kDate | kThread},
        {" threadid ;", kThread}, // blanks around an item, a final ";"
        {"\tdatetime\t;\tthreadid", kDate | kThread},
        {"datetime threadid", kDate}, // a blank is no separator: the first word counts
        {"DateTime;THREADID", 0},     // letter case matters
        {";;threadid;;", kThread},
        {"x;datetime;y", kDate},
        {"datetimes;thread id;date", 0},
        {"threadid;threadid", kThread},
        {"datetimems", kDateMs},
        {"datetime;datetimems;threadid", kDate | kDateMs | kThread},
        {" datetimems ;", kDateMs},
        {"datetimeMS;datetimems2;date timems", 0},
        {"datetimems datetime", kDateMs}, // the first word
    };
    for (const Case& c : cases)
        EXPECT_EQ(logPrefixItems(c.value), c.expected) << (c.value != nullptr ? c.value : "(unset)");
}

// A ";" ends an item and does not open a new one: "a;" is one item and ";" is one empty item. Text
// after the last ";" is a further item even if it is all blanks, so "  ;  " gives two.
TEST(LogEnvironment, SplitGivesOneFirstWordPerItem) {
    struct Case {
        const char* text;
        std::vector<std::string> items;
    };
    const Case cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a;", {"a"}},
        {";", {""}},
        {";a", {"", "a"}},
        {"a;;b", {"a", "", "b"}},
        {" a b ; c\t", {"a", "c"}},
        {"a;b;", {"a", "b"}},
        {"  ;  ", {"", ""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plain(splitString(String(c.text))), c.items) << '"' << c.text << '"';
}

// More than a trim: leading blanks are skipped and the word stops at the next blank, so "a b"
// loses its "b".
TEST(LogEnvironment, StripKeepsTheFirstWord) {
    struct Case {
        const char* text;
        const char* word;
    };
    const Case cases[] = {
        {"", ""},
        {"   ", ""},
        {"\t \t", ""},
        {"word", "word"},
        {"  word", "word"},
        {"word  ", "word"},
        {" \tw\t rest", "w"},
        {"a b", "a"},
        {"new\nline", "new\nline"}, // only space and tab are blanks
    };
    for (const Case& c : cases)
        EXPECT_EQ(stripWhiteSpace(String(c.text)), String(c.word)) << '"' << c.text << '"';
}

TEST(LogEnvironment, ManySeparators) {
    const String separators(200000, ';');
    // Each separator ends one empty item and nothing follows the last, hence 200000 and not
    // 200001. Splitting by recursion per item could exhaust the stack at this size.
    EXPECT_EQ(splitString(separators).size(), 200000u);
    EXPECT_EQ(logPrefixItems((std::string(200000, ';') + "threadid").c_str()), kThread);
}

// Stricter than logLevel, which reads "3x" as 3: here the whole text must be one number. Only the
// form counts, so a number out of range passes and is left to the clamping. Null passes, but ""
// does not.
TEST(LogEnvironment, LevelNumbersAreSignedDigitsBetweenBlanks) {
    for (const char* number :
         {static_cast<const char*>(nullptr), "0", "3", "-7", "+12", "  42", "42 \t", "99999999999"})
        EXPECT_TRUE(isLevelNumber(number)) << number;
    for (const char* text : {"", " ", "abc", "3x", "- 3", "+", "3 4", "0x10", "1e3"})
        EXPECT_FALSE(isLevelNumber(text)) << text;
}

TEST(LogEnvironment, UnknownPrefixItemsAreCollectedAsReduced) {
    struct Case {
        const char* value;
        unsigned int items;
        std::vector<std::string> unknown;
    };
    // Unknown words are listed in their order and as reduced, so "DateTime x" is reported as
    // "DateTime". Empty items are skipped without a report. A comma separates nothing, which makes
    // "threadid,datetime" a single unknown word.
    const Case cases[] = {
        {"threadid,datetime", 0, {"threadid,datetime"}},
        {" junk ;datetime;;DateTime x;", kDate, {"junk", "DateTime"}},
        {"datetime threadid", kDate, {}}, // reduced to its first word, which is known
        {";;", 0, {}},
    };
    for (const Case& c : cases) {
        StringVector unknown;
        EXPECT_EQ(logPrefixItems(c.value, &unknown), c.items) << c.value;
        EXPECT_EQ(plain(unknown), c.unknown) << c.value;
    }
}
