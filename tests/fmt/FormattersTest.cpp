// fmt::format of every printable type through <zir/core/fmt/Formatters.h>: the same bytes as
// operator<< (or asString()) with a default stream, padding of the whole text, and the
// specifications the formatters refuse. This file is built twice, as C++17 and as C++20 (where fmt
// checks format strings while compiling); ZIR_FMT_SUITE names the test suites of each build.

#include <zir/core/fmt/Formatters.h>

#include <zir/core/ThreadID.h>
#include <zir/core/math/Half.h>
#include <zir/core/math/Matrix.h>
#include <zir/core/math/Vector.h>
#include <zir/core/math/region_2d/BoundingRect.h>
#include <zir/core/math/region_2d/BoundingRegion.h>
#include <zir/core/math/region_2d/IntegerRect.h>
#include <zir/core/memory/ZIRString.h>

#include "math/region_2d/RegionTestSupport.h"
#include "support/CountingHooks.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <iomanip>
#include <limits>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#ifndef ZIR_FMT_SUITE
#define ZIR_FMT_SUITE Formatters
#endif
#define ZIR_FMT_TEST(name) TEST(ZIR_FMT_SUITE, name)

using namespace ZIR;

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

template <class T> std::string streamed(const T& value) {
    std::ostringstream os;
    os << value;
    return os.str();
}

std::string streamed(const ThreadID& id) {
    const String s = id.asString();
    return std::string(s.begin(), s.end());
}

// "{}" gives exactly the streamed text.
#define EXPECT_SAME_TEXT(value)                                                                              \
    do {                                                                                                     \
        const auto& v_ = (value);                                                                            \
        EXPECT_EQ(fmt::format("{}", v_), streamed(v_)) << #value;                                            \
    } while (false)

float2x2 mixedMatrix() {
    float2x2 m(0.0f);
    m(0, 0) = 1.5f;
    m(0, 1) = -2;
    m(1, 0) = 1.0f / 3;
    m(1, 1) = kNaN;
    return m;
}

} // namespace

ZIR_FMT_TEST(VectorsAsStreamed) {
    EXPECT_SAME_TEXT(float2(1.5f, -2));
    EXPECT_SAME_TEXT(float3(1.0f / 3, 2e10f, 1e-7f));
    EXPECT_SAME_TEXT(float4(kNaN, kInf, -kInf, -0.0f));
    EXPECT_SAME_TEXT(float4(0.5f, 1, 2, 3));
    EXPECT_SAME_TEXT(int2(-1, 7));
    EXPECT_SAME_TEXT(int3(std::numeric_limits<int>::min(), 0, std::numeric_limits<int>::max()));
    EXPECT_SAME_TEXT(int4(1, -2, 3, -4));
    EXPECT_SAME_TEXT(size2(0, 1));
    EXPECT_SAME_TEXT(size3(1, 2, 3));
    EXPECT_SAME_TEXT(size4(std::numeric_limits<std::size_t>::max(), 0, 1, 2));
    EXPECT_SAME_TEXT(bool2(true, false)); // (1, 0): a default stream has no boolalpha
    EXPECT_SAME_TEXT(bool3(true, false, true));
    EXPECT_SAME_TEXT(bool4());
    EXPECT_EQ(fmt::format("{}", float2(1.5f, -2)), "(1.5, -2)");
}

ZIR_FMT_TEST(MatricesAndHalfAsStreamed) {
    EXPECT_SAME_TEXT(float2x2());
    EXPECT_SAME_TEXT(mixedMatrix());
    EXPECT_SAME_TEXT(float3x3(2.5f));
    EXPECT_SAME_TEXT(float4x4());
    EXPECT_EQ(fmt::format("{}", float2x2()), "[ [1, 0], [0, 1] ]");
    for (float f : {0.1f, 1e10f, -1e10f, kNaN, -0.0f, 1e-8f, 65504.0f, 6.1e-5f})
        EXPECT_SAME_TEXT(half(f));
    EXPECT_EQ(fmt::format("{}", half(0.1f)), "0.0999756");
}

ZIR_FMT_TEST(RectanglesAndRegionsAsStreamed) {
    EXPECT_SAME_TEXT(IntegerRect(int2(1, -2), size2(3, 4)));
    EXPECT_SAME_TEXT(IntegerRect(int2(5, 5), size2(0, 3)));
    EXPECT_SAME_TEXT(
        IntegerRect(int2(-2147483647 - 1, 0), size2(std::numeric_limits<std::size_t>::max(), 1)));
    EXPECT_SAME_TEXT(BoundingRect(float2(0, 0), float2(10.5f, 20)));
    EXPECT_SAME_TEXT(BoundingRect());
    EXPECT_SAME_TEXT(BoundingRect::infinitePlane());
    EXPECT_SAME_TEXT(BoundingRegion());
    EXPECT_SAME_TEXT(BoundingRegion(float2(0, 0), float2(2, 2)));
    EXPECT_EQ(fmt::format("{}", BoundingRect(float2(0, 0), float2(10.5f, 20))), "0, 0   10.5, 20   ");
    EXPECT_EQ(fmt::format("{}", BoundingRegion()), "[]");

    // any region class, also through a reference to the interface
    const RegionTest::Triangle triangle(float2(0, 0), float2(1, 0), float2(0, 1));
    const BoundingRegionBase& base = triangle;
    EXPECT_EQ(fmt::format("{}", triangle), "triangle");
    EXPECT_EQ(fmt::format("{}", base), "triangle");
    const BoundingRegion region(float2(1, 2), float2(3, 4));
    const BoundingRegionBase& regionBase = region;
    EXPECT_EQ(fmt::format("{}", regionBase), streamed(region));
}

ZIR_FMT_TEST(ThreadIDAndString) {
    EXPECT_SAME_TEXT(ThreadID());
    EXPECT_EQ(fmt::format("{}", ThreadID(ThreadID::no_such_thread{})), "0");

    // ZIR::String is a string to fmt itself: every character, the NUL too, padded as a whole
    String s("ab");
    s.push_back('\0');
    s += "c";
    EXPECT_EQ(fmt::format("{}", s), std::string("ab\0c", 4));
    std::ostringstream padded;
    padded << std::setw(8) << s;
    EXPECT_EQ(fmt::format("{:>8}", s), padded.str());
}

// Fill, alignment and width pad the whole text; a rectangle's and a region's operator<< pad the
// same way with a stream width (to the right, where fmt's default for text is to the left).
ZIR_FMT_TEST(WidthFillAndAlignmentPadTheWholeText) {
    const IntegerRect rect(int2(1, -2), size2(3, 4)); // 21 characters
    std::ostringstream right, left;
    right << std::setw(30) << rect;
    left << std::left << std::setfill('*') << std::setw(30) << rect;
    EXPECT_EQ(fmt::format("{:>30}", rect), right.str());
    EXPECT_EQ(fmt::format("{:*<30}", rect), left.str());
    EXPECT_EQ(fmt::format("{:30}", rect), std::string("[o=(1, -2), s=(3, 4)]") + std::string(9, ' '));
    EXPECT_EQ(fmt::format("{:-^26}", rect), "--[o=(1, -2), s=(3, 4)]---");
    EXPECT_EQ(fmt::format("{:>5}", rect), "[o=(1, -2), s=(3, 4)]"); // narrower than the text

    std::ostringstream region;
    region << std::setw(24) << BoundingRegion(float2(0, 0), float2(2, 2));
    EXPECT_EQ(fmt::format("{:>24}", BoundingRegion(float2(0, 0), float2(2, 2))), region.str());

    EXPECT_EQ(fmt::format("{:>12}", float2(1, 2)), "      (1, 2)");
    EXPECT_EQ(fmt::format("{:.^12}", int2(1, 2)), "...(1, 2)...");
    EXPECT_EQ(fmt::format("[{:>4}]", half(0.5f)), "[ 0.5]");
    EXPECT_EQ(fmt::format("{:\xc2\xb7>8}", int2(1, 2)), "\xc2\xb7\xc2\xb7(1, 2)"); // a two-byte fill
    EXPECT_EQ(fmt::format("{:<}|{:>}", bool2(true, false), size2(1, 2)), "(1, 0)|(1, 2)");
}

// Every other specification is an error: "{:.2}" must not cut "(1.5, -2)" down to "(1".
ZIR_FMT_TEST(OtherSpecificationsAreErrors) {
    const float2 v(1.5f, -2);
    for (const char* spec :
         {"{:.2}", "{:+}", "{:#}", "{:08}", "{:s}", "{:e}", "{:>{}}", "{:{}}", "{:L}", "{:>8.3}", "{:{>8}"}) {
        SCOPED_TRACE(spec);
        EXPECT_THROW((void)fmt::format(fmt::runtime(spec), v, 8), fmt::format_error);
    }
    EXPECT_EQ(fmt::format(fmt::runtime("{:0>12}"), v), "000(1.5, -2)"); // '0' as a fill is fine
}

// The text is made on ZIRAllocator<char>: the host's hooks see its buffer, and get it back.
ZIR_FMT_TEST(TextBufferThroughTheHooks) {
    ZIRTest::useCountingHooks();
    const std::string expected = streamed(float4x4());
    ZIRTest::AllocationWindow window;
    EXPECT_EQ(fmt::format("{}", float4x4()), expected);
    EXPECT_GT(window.allocations(), 0);
    EXPECT_EQ(window.outstanding(), 0);
}

// A block the hook refuses reaches the caller as the allocator's exception, whichever block it is:
// the text is never cut short.
ZIR_FMT_TEST(ARefusedBlockThrowsAndNoTextIsCut) {
    ZIRTest::Counters& c = ZIRTest::useCountingHooks();
    const std::string expected = streamed(float4x4());
    int refused = 0;
    bool formatted = false;
    for (long k = 1; !formatted && k < 64; ++k) {
        c.failAllocation(k);
        try {
            EXPECT_EQ(fmt::format("{}", float4x4()), expected) << "the allocation refused: " << k;
            formatted = true;
        } catch (const std::bad_alloc&) {
            ++refused;
        }
        c.failAllocation(0);
    }
    EXPECT_TRUE(formatted);
    EXPECT_GT(refused, 0);
}
