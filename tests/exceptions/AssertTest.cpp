/*
 * Checks that the assertion macro behaves as one statement, evaluates a failing condition once,
 * and throws an exception with the condition's text, file and line.
 */
#include <zir/core/exceptions/Assert.h>
#include <zir/core/exceptions/ExceptionBase.h>
#include <zir/core/exceptions/InternalException.h>

#include <gtest/gtest.h>

using namespace ZIR;

namespace {
int evaluations = 0;
bool countedFalse() {
    ++evaluations;
    return false;
}
// Without braces, a macro made of several statements or ending in an open if would not compile
// here or would capture the else.
void assertInUnbracedIf(bool take) {
    if (take)
        ZIR_ASSERT(countedFalse());
    else
        ZIR_ASSERT(true);
}
} // namespace

TEST(Exceptions, AssertIsOneStatementAndKeepsTheConditionText) {
    EXPECT_NO_THROW(assertInUnbracedIf(false));
    EXPECT_THROW(assertInUnbracedIf(true), InternalException);
    EXPECT_EQ(evaluations, 1);

    const int width = 0;
    int line = 0;
    try {
        // The assertion must stay on the very next line for this number to match.
        line = __LINE__ + 1;
        ZIR_ASSERT(width > 0 && ::ZIR::ExceptionBase().what() != nullptr);
        FAIL();
    } catch (const InternalException& e) {
        EXPECT_STREQ(e.what(), "ZIR Internal exception");
        EXPECT_STREQ(e.message(), "width > 0 && ::ZIR::ExceptionBase().what() != nullptr");
        EXPECT_STREQ(e.file(), "tests/exceptions/AssertTest.cpp");
        EXPECT_EQ(e.line(), line);
    }
}
