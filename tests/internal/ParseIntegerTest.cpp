// The integer conversion of the environment variables (NUMBER_OF_PROCESSORS, N_LEVEL).

#include "core/ParseInteger.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>

using ZIR::Internal::parseIntClamped;

namespace {

struct Case {
    const char* text;
    int expected;
};

} // namespace

// Where atoi is defined (no overflow), the two agree.
TEST(ParseInteger, ReadsAsAtoiDoes) {
    const Case cases[] = {
        {"", 0},
        {"0", 0},
        {"42", 42},
        {"  42", 42},
        {"\t\n\v\f\r7", 7},
        {"+5", 5},
        {"-5", -5},
        {"-0", 0},
        {"12abc", 12},
        {"abc", 0},
        {"- 5", 0},
        {"+-5", 0},
        {"--5", 0},
        {"1e5", 1},
        {"0x10", 0},
        {"3.9", 3},
        {"007", 7},
        {" 8 9", 8},
        {"\xa0"
         "5",
         0},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseIntClamped(c.text), c.expected) << '"' << c.text << '"';
        EXPECT_EQ(parseIntClamped(c.text), std::atoi(c.text)) << '"' << c.text << '"';
    }
}

// Beyond the range of int, atoi is undefined; the parser clamps, however many digits follow.
TEST(ParseInteger, ClampsValuesBeyondInt) {
    const std::string many(5000, '9');
    const Case cases[] = {
        {"2147483648", INT_MAX},
        {"-2147483649", INT_MIN},
        {"99999999999", INT_MAX},
        {"-99999999999", INT_MIN},
        {"00000000000000000000002147483647", INT_MAX},
        {"-00000000000000000000002147483648", INT_MIN},
        {"18446744073709551617", INT_MAX}, // 2^64 + 1: a 64-bit accumulator would wrap to 1
        {many.c_str(), INT_MAX},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseIntClamped(c.text), c.expected) << '"' << std::string(c.text).substr(0, 40) << '"';
    EXPECT_EQ(parseIntClamped(("-" + many).c_str()), INT_MIN);
    EXPECT_EQ(parseIntClamped((many + "abc").c_str()), INT_MAX);
}
