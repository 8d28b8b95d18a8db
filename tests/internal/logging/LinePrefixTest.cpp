// The start of a log line: the date text (with and without milliseconds) and the prefix writer.

#include "core/logging/LinePrefix.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <ctime>
#include <sstream>
#include <string>
#include <vector>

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

// A destination that keeps what it is given and counts the writes.
class RecordingBuffer : public std::stringbuf {
public:
    int writes = 0;

protected:
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        ++writes;
        return std::stringbuf::xsputn(s, n);
    }
};

std::string prefixOf(const std::vector<std::string>& items, int indent, int* writes = nullptr) {
    RecordingBuffer dest;
    LinePrefixWriter prefix(dest);
    for (const std::string& item : items)
        prefix.item(item);
    prefix.finish(indent);
    if (writes != nullptr)
        *writes = dest.writes;
    return dest.str();
}

} // namespace

TEST(LinePrefix, DateTextIsYearMonthDayHourMinuteSecond) {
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

TEST(LinePrefix, MillisecondsAreThreeDigitsAfterAPoint) {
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
TEST(LinePrefix, EveryTmFits) {
    std::tm low{};
    low.tm_year = low.tm_mon = low.tm_mday = low.tm_hour = low.tm_min = low.tm_sec = INT_MIN;
    EXPECT_EQ(dateText(low), "-2147481748/-2147483647/-2147483648 -2147483648:-2147483648:-2147483648");
    std::tm high{};
    high.tm_year = high.tm_mon = high.tm_mday = high.tm_hour = high.tm_min = high.tm_sec = INT_MAX;
    EXPECT_EQ(dateText(high), "2147485547/2147483648/2147483647 2147483647:2147483647:2147483647");
}

TEST(LinePrefix, ItemsInOrderThenIndentationPlusOneSpaces) {
    const std::string date = "2021/03/03 09:05:03";
    struct Case {
        std::vector<std::string> items;
        int indent;
        std::string prefix;
    };
    const Case cases[] = {
        {{}, 0, " "},
        {{}, 3, "    "},
        {{}, -1, ""},
        {{}, INT_MIN, ""},
        {{"5120"}, 0, "5120  "},
        {{date}, 0, date + "  "},
        {{"5120", date}, 2, "5120 " + date + "    "},
        {{"5120", date}, -1, "5120 " + date + " "},
        {{""}, 0, "  "}, // an empty item still takes its space
    };
    for (const Case& c : cases)
        EXPECT_EQ(prefixOf(c.items, c.indent), c.prefix) << "indent " << c.indent;
}

TEST(LinePrefix, AShortPrefixIsOneWrite) {
    int writes = 0;
    EXPECT_EQ(prefixOf({"5120", "2021/03/03 09:05:03"}, 40, &writes).size(), 5u + 20u + 41u);
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(prefixOf({}, -1, &writes), "");
    EXPECT_EQ(writes, 0);
}

// Longer than the writer's buffer: everything arrives, in order, in several writes.
TEST(LinePrefix, LongPrefixesArriveWhole) {
    const std::string longItem(300, 'i');
    EXPECT_EQ(prefixOf({"a", longItem, "b"}, 0), "a " + longItem + " b  ");
    EXPECT_EQ(prefixOf({}, 1000), std::string(1001, ' '));
    EXPECT_EQ(prefixOf({"5120"}, 250), "5120 " + std::string(251, ' '));
    const std::string item127(127, 'x'); // with its space exactly the buffer
    EXPECT_EQ(prefixOf({item127, item127}, 0), item127 + " " + item127 + "  ");
}

// A destination that takes nothing: the writer neither loops nor fails.
TEST(LinePrefix, RefusingDestination) {
    class Refusing : public std::streambuf {}; // no put area, and overflow refuses
    Refusing dest;
    LinePrefixWriter prefix(dest);
    prefix.item("5120");
    prefix.finish(500);
    SUCCEED();
}
