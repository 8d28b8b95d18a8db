/*
 * Checks the conversions between std::string and String, singly and in vectors, and the
 * comparisons that mix the two types. Embedded null characters run through the cases, because
 * lengths must come from the stored size and not from a terminator.
 */
#include <zir/core/memory/ZIRString.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ZIR;

TEST(Strings, ConversionsKeepEveryCharacter) {
    // The explicit length keeps all four characters; built from the literal alone, the string
    // would end after "ab".
    const std::string withNul("ab\0c", 4);
    const String zirWithNul(withNul.data(), 4);
    EXPECT_EQ(convertString(zirWithNul).size(), 4u);
    EXPECT_EQ(convertString(zirWithNul), withNul);
    EXPECT_EQ(convertString(withNul).size(), 4u);

    const std::string ab("ab");
    EXPECT_FALSE(zirWithNul == ab);
    EXPECT_FALSE(ab == zirWithNul);
    EXPECT_TRUE(zirWithNul != ab);
    EXPECT_TRUE(ab != zirWithNul);
    EXPECT_TRUE(zirWithNul == withNul);
    EXPECT_TRUE(withNul == zirWithNul);
    EXPECT_TRUE(String("ab") == ab);
    EXPECT_FALSE(String("abc") == ab);
    EXPECT_FALSE(std::string("") == String("x"));
}

TEST(Strings, VectorConversionsKeepOrder) {
    EXPECT_TRUE(convertString(std::vector<std::string>()).empty());
    EXPECT_TRUE(convertString(StringVector()).empty());
    const std::vector<std::string> source{"first", std::string("se\0cond", 7), ""};
    const StringVector converted = convertString(source);
    ASSERT_EQ(converted.size(), 3u);
    EXPECT_EQ(convertString(converted), source);
}
