// A client of every public header built with the strictest warnings a client may use, with the
// headers on -I (as pkg-config gives them), not -isystem. tests/headers/CMakeLists.txt puts the
// includes in front of this file (-include); the uses below instantiate the headers' templates and
// expand their macros, so that their warnings show too. Compiled, never run.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iostream>
#include <limits>
#include <vector>

namespace {

// Allocated twice below, so that ZIR_NEW is paired with both ways of giving an object back: the
// deleter and ZIR_DELETE.
struct Counted {
    int value = 0;
};

const ZIR::Logging::LogManager::LogIndex kLog = {0, "STRICT"};

// Results are gathered into the return value, because a variable that is set and not used would
// raise a warning of its own.
int useEverything() {
    using namespace ZIR;
    float4 f(1.0f, 2.0f, 3.0f, 4.0f);
    f += float4(0.5f);
    float3 g(1.0f, 2.0f, 3.0f);
    normalize(g);
    const int2 i = int2(1, 2) * int2(3, 4) / int2(1, 1);
    const size2 s = size2(3, 4) + size2(1, 1);
    const bool same = f == f && g != g && i == i && s == s && f < f;
    float4x4 m;
    const float4 mf = m * f;
    const float3x3 n = float3x3() * float3x3();

    const half h(1.5f);
    // (1.5 + 2) * 1.5 = 5.25, which half holds exactly; the assignment to back then uses the
    // implicit conversion to float.
    half k = h + half(2.0f);
    k *= h;
    const float back = k;
    const bool halfSame = std::numeric_limits<half>::max() > h && std::hash<half>()(h) != 0;

    BoundingRect r(float2(0, 0), float2(10, 10));
    // The point widens the rectangle to (0, 0)-(12, 10); the intersection then cuts it to (0,
    // 0)-(5, 5).
    r.include(float2(12, 3));
    r.intersect(BoundingRect(float2(-1, -1), float2(5, 5)));
    const bool rectSame = r == BoundingRect::infinitePlane() || r != BoundingRect();
    BoundingRegion region(float2(0, 0), float2(2, 2));
    region.dilate(r);
    std::size_t tilePixels = 0;
    const TileRange range = tiles(pixelBlockOf(region), size2(2, 2));
    for (const IntegerRect& tile : range)
        tilePixels += tile.width() * tile.height();
    // The size check comes first because range[0] needs at least one tile.
    tilePixels += range.size() == 0 ? 0 : range[0].width();
    tilePixels += pixelCount(innerPixelBlockOf(r));

    std::vector<float, ZIRAllocator<float>> values(4, 1.0f);
    values.push_back(2.0f);
    std::vector<float4, ZIRAlignedAllocator<float4, 64>> aligned(2);
    const String text = convertString(std::string("text")) + r.toString();
    Counted* counted = ZIR_NEW Counted;
    ZIRDeleter<Counted>()(counted);
    Counted* other = ZIR_NEW Counted;
    ZIR_DELETE(other);
    ZIR_ASSERT(values.size() > 1);
    // The output is passed as a bare start pointer, so halves must already have as many elements
    // as values, here 5.
    std::vector<half> halves(values.size());
    ConvertToHalf(values.data(), values.data() + values.size(), halves.data());

    // With no braces around the macro, an if and else inside its expansion could show as a
    // dangling-else warning.
    if (Logging::LogManager::instance().isEnabled(kLog))
        ZIR_LOG(kLog, 1) << "values " << values.size() << " " << f << " " << m << " " << h;
    { Logging::FunctionLogger trace("StrictClient", "useEverything", kLog); }
    std::cout << (ThreadID() == ThreadID()) << " " << IntegerRect() << " " << getNumberOfCores() << "\n";
    Core::Util::SimpleTimer timer;
    timer.startTimer();
    timer.stopTimer();
    const std::uint64_t hashes = std::hash<int2>()(i) ^ std::hash<ThreadID>()(ThreadID()) ^
                                 std::hash<IntegerRect>()(IntegerRect()) ^ std::hash<String>()(text);
#ifdef ZIR_STRICT_WITH_FMT
    // Both branches declare the same name, so the return expression needs no condition of its own.
    const std::string formatted = fmt::format("{} {} {} {}", f, i, h, r);
#else
    const std::string formatted;
#endif
    // The casts are explicit because implicit narrowing to int can itself warn; the mask reduces
    // the 64-bit hash to 0 or 1.
    return static_cast<int>(same) + static_cast<int>(halfSame) + static_cast<int>(rectSame) +
           static_cast<int>(mf.x + n(0, 0) + back) +
           static_cast<int>(tilePixels + text.size() + aligned.size()) + static_cast<int>(hashes & 1u) +
           static_cast<int>(timer.getElapsedTime(1) > 0.0) + static_cast<int>(formatted.size());
}

} // namespace

// Gives useEverything a caller; an uncalled function in an unnamed namespace would be reported as
// unused.
int main() {
    return useEverything();
}
