/*
 * Checks the core count taken from NUMBER_OF_PROCESSORS and the stored KOB lookup function. Both
 * are state of the whole process: the core-count tests set or unset the variable themselves before
 * each query and do not restore it.
 */
#include <zir/core/SystemUtilities.h>

#include "support/Environment.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>

// ---- getNumberOfCores ------------------------------------------------------------------------

TEST(NumberOfCores, UnsetGivesOne) {
    ::unsetenv("NUMBER_OF_PROCESSORS");
    EXPECT_EQ(ZIR::getNumberOfCores(), 1);
}

// The table follows one rule: read as atoi does, clamp to int, then raise anything below 1 to 1.
// "abc" reads as 0 and "-3" as -3, so both give 1.
TEST(NumberOfCores, FollowsAtoiAndClampsOutsideInt) {
    struct Case {
        const char* value;
        int expected;
    };
    const Case cases[] = {
        {"8", 8},
        {"512", 512},         // no upper limit
        {"12abc", 12},        // digits up to the first other character
        {" \t\n\v\f\r+7", 7}, // leading white space as isspace, then a sign
        {"0", 1},
        {"-3", 1},
        {"abc", 1},
        {"", 1},
        {"+", 1},
        {"- 5", 1}, // no blank between sign and digits
        {"0009", 9},
        {"2147483647", INT_MAX},
        {"2147483648", INT_MAX},
        {"99999999999999999999999", INT_MAX},
        {"-2147483648", 1},
        {"-99999999999999999999999", 1},
    };
    // The last argument of setenv allows overwriting; with 0 there, later cases would still see
    // "8".
    for (const Case& c : cases) {
        ::setenv("NUMBER_OF_PROCESSORS", c.value, 1);
        EXPECT_EQ(ZIR::getNumberOfCores(), c.expected) << "NUMBER_OF_PROCESSORS=\"" << c.value << "\"";
    }
}

TEST(NumberOfCores, IsReadAfreshOnEveryCall) {
    ::setenv("NUMBER_OF_PROCESSORS", "4", 1);
    EXPECT_EQ(ZIR::getNumberOfCores(), 4);
    ::setenv("NUMBER_OF_PROCESSORS", "6", 1);
    EXPECT_EQ(ZIR::getNumberOfCores(), 6);
    ::unsetenv("NUMBER_OF_PROCESSORS");
    EXPECT_EQ(ZIR::getNumberOfCores(), 1);
}

// ---- KOB address lookup --------------------------------------------------------------------

namespace {
// The bodies differ, so a linker that folds identical functions cannot give both one address.
void* lookupA(const char*, const char*, const char*) {
    return nullptr;
}
void* lookupB(const char* a, const char*, const char*) {
    return const_cast<char*>(a);
}
} // namespace

TEST(KOBGetAddressProc, NullUntilSetThenTheLastValue) {
    EXPECT_EQ(ZIR::GetKOBGetAddressProc(), nullptr);
    ZIR::SetKOBGetAddressProc(&lookupA);
    EXPECT_EQ(ZIR::GetKOBGetAddressProc(), &lookupA);
    ZIR::SetKOBGetAddressProc(&lookupB);
    EXPECT_EQ(ZIR::GetKOBGetAddressProc(), &lookupB);
    // Ending on null restores the state the first expectation needs, so the test can repeat in one
    // process.
    ZIR::SetKOBGetAddressProc(nullptr);
    EXPECT_EQ(ZIR::GetKOBGetAddressProc(), nullptr);
}
