// The date text of the line prefix: its form (with and without milliseconds) and the per-thread,
// per-second cache it is kept in.

#include "core/logging/DateText.h"

#include "support/Environment.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>

using namespace ZIR::Internal;

namespace {

std::tm makeTm(int year, int month, int day, int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return t;
}

std::string dateText(const std::tm& t) {
    char text[kDateTextCapacity];
    const std::size_t length = formatDateTime(t, text);
    EXPECT_EQ(length, std::strlen(text));
    return std::string(text, length);
}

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

TEST(DateText, IsYearMonthDayHourMinuteSecond) {
    struct Case {
        std::tm t;
        const char* text;
    };
    const Case cases[] = {
        {makeTm(2021, 3, 3, 9, 5, 3), "2021/03/03 09:05:03"},
        {makeTm(1999, 12, 31, 23, 59, 59), "1999/12/31 23:59:59"},
        {makeTm(2024, 2, 29, 0, 0, 0), "2024/02/29 00:00:00"},
        {makeTm(999, 1, 1, 1, 1, 1), "999/01/01 01:01:01"}, // the year has no leading zeros
        {makeTm(10000, 10, 10, 10, 10, 10), "10000/10/10 10:10:10"},
        {makeTm(1970, 1, 1, 0, 0, 60), "1970/01/01 00:00:60"}, // a leap second
        {std::tm{}, "1900/01/00 00:00:00"},                    // what a failed conversion leaves
    };
    for (const Case& c : cases)
        EXPECT_EQ(dateText(c.t), c.text);
}

TEST(DateText, MillisecondsAreThreeDigitsAfterAPoint) {
    struct Case {
        int milliseconds;
        const char* text;
    };
    const Case cases[] = {{0, ".000"},   {7, ".007"},  {42, ".042"},
                          {999, ".999"}, {-1, ".000"}, {1000, ".999"}};
    for (const Case& c : cases) {
        char text[kDateTextCapacity];
        const std::size_t length = formatDateTime(makeTm(2021, 3, 3, 9, 5, 3), text);
        EXPECT_EQ(appendMilliseconds(text, length, c.milliseconds), length + 4);
        EXPECT_EQ(std::string(text), std::string("2021/03/03 09:05:03") + c.text) << c.milliseconds;
    }
    // The widest date text still has room for them.
    std::tm low{};
    low.tm_year = low.tm_mon = low.tm_mday = low.tm_hour = low.tm_min = low.tm_sec = INT_MIN;
    char text[kDateTextCapacity];
    const std::size_t length = formatDateTime(low, text);
    EXPECT_EQ(appendMilliseconds(text, length, 5), length + 4);
    EXPECT_EQ(std::strlen(text), length + 4);
}

// Fields out of their ranges are written as they are, and even the widest text fits.
TEST(DateText, EveryTmFits) {
    std::tm low{};
    low.tm_year = low.tm_mon = low.tm_mday = low.tm_hour = low.tm_min = low.tm_sec = INT_MIN;
    EXPECT_EQ(dateText(low), "-2147481748/-2147483647/-2147483648 -2147483648:-2147483648:-2147483648");
    std::tm high{};
    high.tm_year = high.tm_mon = high.tm_mday = high.tm_hour = high.tm_min = high.tm_sec = INT_MAX;
    EXPECT_EQ(dateText(high), "2147485547/2147483648/2147483647 2147483647:2147483647:2147483647");
}

// The text of a second is converted once: a zone change shows from the next second on.
TEST(DateText, IsKeptForItsSecond) {
    setZone("UTC0");
    dateTextAt(kMarch3 - 1); // whatever this thread converted before, kMarch3 is converted below
    EXPECT_EQ(dateTextAt(kMarch3), "2021/03/03 09:05:03");
    setZone("XXX-5"); // five hours east of UTC
    EXPECT_EQ(dateTextAt(kMarch3), "2021/03/03 09:05:03");
    EXPECT_EQ(dateTextAt(kMarch3 + 1), "2021/03/03 14:05:04");
    EXPECT_EQ(dateTextAt(kMarch3), "2021/03/03 14:05:03"); // another second: converted again
}

TEST(DateText, WithMillisecondsIsTheSecondsTextAndTheMilliseconds) {
    setZone("UTC0");
    EXPECT_EQ(dateTextMsAt({kMarch3, 5}), "2021/03/03 09:05:03.005");
    EXPECT_EQ(dateTextMsAt({kMarch3, 999}), "2021/03/03 09:05:03.999");
    EXPECT_EQ(dateTextMsAt({kMarch3 + 1, 0}), "2021/03/03 09:05:04.000");
    EXPECT_EQ(dateTextAt(kMarch3 + 1), "2021/03/03 09:05:04"); // the second's own text is untouched
    const std::string now(currentDateText(true));
    ASSERT_EQ(now.size(), 23u);
    EXPECT_TRUE(looksLikeADate(now.substr(0, 19))) << now;
    EXPECT_EQ(now[19], '.');
    EXPECT_EQ(now.find_first_not_of("0123456789", 20), std::string::npos) << now;
}

TEST(DateText, EachThreadHasItsOwnText) {
    setZone("UTC0");
    const std::string_view mine = dateTextAt(kMarch3 + 60); // a second no other test converts
    std::string other;
    std::thread([&] { other = std::string(dateTextAt(kMarch3 + 86400)); }).join();
    EXPECT_EQ(other, "2021/03/04 09:05:03");
    EXPECT_EQ(mine, "2021/03/03 09:06:03"); // untouched by the other thread's conversion
}

TEST(DateText, CurrentTextIsTheCurrentSecond) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        const std::time_t before = std::time(nullptr);
        const std::string text(currentDateText(false));
        const std::string expected(dateTextAt(before));
        if (std::time(nullptr) != before)
            continue; // the second changed in between: try again
        EXPECT_TRUE(looksLikeADate(text)) << text;
        EXPECT_EQ(text, expected);
        return;
    }
    FAIL() << "the second changed on every attempt";
}
