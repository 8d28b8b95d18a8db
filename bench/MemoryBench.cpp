// Containers and strings on ZIRAllocator (no hooks installed) against the standard allocator,
// vectors of float4 on ZIRAlignedAllocator against ZIRAllocator, and aligned blocks against
// posix_memalign/free.

#include "support/BenchRows.h"

#include <zir/core/math/Vector.h>
#include <zir/core/memory/ZIRAlignedAllocator.h>
#include <zir/core/memory/ZIRAllocator.h>
#include <zir/core/memory/ZIRMemoryPrivate.h>
#include <zir/core/memory/ZIRString.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

using ZIRBench::Side;

// ---- vectors of trivially copyable elements: push_back from empty, copy, insert ----------------

constexpr int kShort = 1000;
// The largest element pushed is 999,999 * 3 = 2,999,997, which fits an int.
constexpr int kLong = 1000000;

// An element as a number, to fold a vector into a checked result.
long valueOf(int x) {
    return x;
}
// Reads one component only; sameFloat4s is what compares whole vectors, by their first and last
// components.
long valueOf(const ZIR::float4& v) {
    return static_cast<long>(v.x);
}

// n push_backs from empty: the vector regrows on the way (ten times for 1,000, twenty for 1M).
template <class Vector> long pushWorkload(int n) {
    // The vector is created and destroyed inside the call, so allocation, regrowth and release are
    // part of the measured work. For n = 1,000 the result is 1,000 + 500 * 3 = 2,500.
    Vector v;
    for (int i = 0; i < n; ++i)
        v.push_back(static_cast<typename Vector::value_type>(i * 3));
    // Makes the buffer's address observable, so the compiler cannot drop the stores just because
    // only one element is read afterwards.
    benchmark::DoNotOptimize(v.data());
    return static_cast<long>(v.size()) + valueOf(v[static_cast<std::size_t>(n / 2)]);
}

// The source of the copies, made once, outside the timing.
template <class Vector, int N> const Vector& copySource() {
    // Each combination of vector type and N has its own static. The checks in main touch the ones
    // the copy rows use, so they exist before timing starts.
    static const Vector v = [] {
        Vector result;
        for (int i = 0; i < N; ++i)
            result.push_back(static_cast<typename Vector::value_type>(i * 3));
        return result;
    }();
    return v;
}

// Measures allocating, copying and releasing one vector. The source is reached through a
// reference, so the copy made here is the only one.
template <class Vector, int N> long copyWorkload() {
    Vector copy(copySource<Vector, N>());
    benchmark::DoNotOptimize(copy.data());
    return static_cast<long>(copy.size()) + valueOf(copy[N / 2]);
}

// 4,096 elements inserted 16 at a time in the middle of the vector: each insert moves the upper
// half up (in place, or into a new block when the vector regrows).
constexpr int kInserted = 4096;
// Must divide kInserted, or the loop would insert fewer elements than the row reports: 4,096 / 16
// gives 256 inserts. The initialiser list of run has this length as well.
constexpr int kInsertRun = 16;

template <class Vector> long insertWorkload() {
    const int run[kInsertRun] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    Vector v;
    // The position is recomputed from begin() each time, because an insert may move the vector to
    // a new block and invalidate older iterators. The runs go in at 0, 8, 16, 24 and so on, each
    // splitting the run in the middle.
    for (int i = 0; i < kInserted / kInsertRun; ++i)
        v.insert(v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), run, run + kInsertRun);
    benchmark::DoNotOptimize(v.data());
    long sum = 0;
    for (int x : v)
        sum = sum * 31 + x;
    return sum;
}

using OurVector = std::vector<int, ZIR::ZIRAllocator<int>>;
using StdVector = std::vector<int>;

// ---- strings: composing 64 texts of 30 to 100 characters, copying and comparing them -----------

const std::vector<std::string>& words() {
    static const std::vector<std::string> w = [] {
        // The fixed seed gives the same words on each start, so runs stay comparable and both
        // string types work on the same texts.
        ZIRBench::Random random(0x5eed0101);
        std::vector<std::string> result;
        for (int i = 0; i < 64; ++i) {
            std::string s;
            // Lengths run from 8 to 47, so a composed text has between 5 + 8 + 2 + 8 = 23 and 5 +
            // 47 + 2 + 47 = 101 characters.
            const int length = 8 + static_cast<int>(random.next() % 40);
            for (int k = 0; k < length; ++k)
                s.push_back(static_cast<char>('a' + random.next() % 26));
            result.push_back(s);
        }
        return result;
    }();
    return w;
}

// The words in the string type under test, made once, outside the timing.
template <class String> const std::vector<String>& wordsAs() {
    // Built from pointer and length, which both string types accept, with one static list per
    // type; the conversion is thus paid once, during the checks.
    static const std::vector<String> w = [] {
        std::vector<String> result;
        for (const std::string& s : words())
            result.emplace_back(s.data(), s.size());
        return result;
    }();
    return w;
}

// Per word: "item " + word + ": " + next word (one or two allocations as the text grows), a
// copy, an append of the copy's head, and a comparison.
template <class String> std::size_t stringWorkload() {
    const std::vector<String>& w = wordsAs<String>();
    std::size_t total = 0;
    for (std::size_t i = 0; i < w.size(); ++i) {
        String s("item ");
        s += w[i];
        s += ": ";
        // The modulo pairs the last word with the first, so 64 words give 64 texts without reading
        // past the end.
        s += w[(i + 1) % w.size()];
        String copy(s);
        // The text has at least 23 characters, so the full 16 are there to append.
        copy.append(s, 0, 16);
        // Folds a length and a character into the total, so that the work cannot be removed and
        // the two string types can be compared. A text of 40 characters gives a copy of 56, of
        // which character 28 is added.
        total += copy.size() + (copy == s ? 1 : 0) + static_cast<unsigned char>(copy[copy.size() / 2]);
    }
    return total;
}

// ---- node containers: 100,000 keys inserted in a scattered order, then all erased --------------

constexpr int kKeys = 100000;

const std::vector<int>& keys() {
    static const std::vector<int> k = [] {
        std::vector<int> result(kKeys);
        for (int i = 0; i < kKeys; ++i)
            result[static_cast<std::size_t>(i)] = i;
        // Shuffles from the back, swapping element i with one from 0 to i, so the result remains a
        // permutation of 0 to 99,999 without duplicates. The loop stops before i = 0, where there
        // is nothing left to swap. The fixed seed gives every container the same order.
        ZIRBench::Random random(0x5eed0202);
        for (std::size_t i = result.size() - 1; i > 0; --i)
            std::swap(result[i], result[random.next() % (i + 1)]);
        return result;
    }();
    return k;
}

// The sum of the values found after the inserts, and the size left after the erases (0).
template <class Map> long mapWorkload() {
    Map m;
    for (int k : keys())
        m.emplace(k, k * 3);
    long sum = 0;
    // The iterator is dereferenced without a test against end(), which holds because the keys
    // looked up are exactly those just inserted.
    for (int k : keys())
        sum += m.find(k)->second;
    // Erasing key by key makes the release of the nodes part of the row through lookups and single
    // erases; the map is already empty when it is destroyed.
    for (int k : keys())
        m.erase(k);
    return sum + static_cast<long>(m.size());
}

using Entry = std::pair<const int, int>;
using OurMap = std::map<int, int, std::less<int>, ZIR::ZIRAllocator<Entry>>;
using StdMap = std::map<int, int>;
using OurHashMap = std::unordered_map<int, int, std::hash<int>, std::equal_to<int>, ZIR::ZIRAllocator<Entry>>;
using StdHashMap = std::unordered_map<int, int>;

// ---- vectors of float4 on the aligned allocator -------------------------------------------------

using AlignedFloat4s = std::vector<ZIR::float4, ZIR::ZIRAlignedAllocator<ZIR::float4, 16>>;
using Float4s = std::vector<ZIR::float4, ZIR::ZIRAllocator<ZIR::float4>>;

template <class Vector> bool sameFloat4s(const Vector& a, const std::vector<int>& expected) {
    // The size test must come first, as the loop indexes both containers with positions of the
    // first.
    if (a.size() != expected.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].x != static_cast<float>(expected[i]) || a[i].w != static_cast<float>(expected[i]))
            return false;
    return true;
}

// ---- aligned blocks: 64 blocks of 16 B to 4 KiB at alignment 64, then all released -------------

constexpr int kBlocks = 64;
// posix_memalign accepts only powers of two that are multiples of the pointer size, so a new value
// must satisfy that as well.
constexpr int kAlignment = 64;

// The sizes repeat every nine blocks: i = 0 gives 16, i = 8 gives 16 << 8 = 4,096, and i = 9
// starts again at 16. Blocks smaller than the alignment are part of the mix.
std::size_t blockSize(int i) {
    return static_cast<std::size_t>(16 << (i % 9));
} // 16 .. 4096

// All 64 blocks are alive together before the first is released, so an allocator cannot serve the
// row by handing out one block over and over. Both calls name the same memory type.
void oursAligned(void** blocks) {
    for (int i = 0; i < kBlocks; ++i)
        blocks[i] = ZIR_private::newAlignedMemory(ZIR::eMemoryTypeObject, blockSize(i), kAlignment);
    benchmark::DoNotOptimize(blocks[kBlocks - 1]);
    for (int i = 0; i < kBlocks; ++i)
        ZIR_private::deleteAlignedMemory(ZIR::eMemoryTypeObject, blocks[i]);
}

// Same pattern as oursAligned. posix_memalign reports failure through its return value, so that is
// what is tested.
void posixAligned(void** blocks) {
    for (int i = 0; i < kBlocks; ++i)
        if (posix_memalign(&blocks[i], kAlignment, blockSize(i)) != 0)
            std::abort();
    benchmark::DoNotOptimize(blocks[kBlocks - 1]);
    for (int i = 0; i < kBlocks; ++i)
        std::free(blocks[i]);
}

// Takes the two sides as plain function pointers, so one test serves both. It writes each block
// over its full size and releases the blocks even when one is misaligned.
bool allAlignedAndWritable(void (*allocate)(std::size_t, void**), void (*release)(void**)) {
    void* blocks[kBlocks];
    allocate(0, blocks);
    bool ok = true;
    for (int i = 0; i < kBlocks; ++i) {
        ok = ok && ZIR::isAligned(blocks[i], kAlignment);
        std::memset(blocks[i], 0xab, blockSize(i));
    }
    release(blocks);
    return ok;
}

// ---- checks: both sides of every row compute the same thing ---------------------------------------

template <class A, class B> bool sameElements(const A& a, const B& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

void checkVectorRows() {
    // One result covers both sizes and is reported for both push rows, so a mismatch at either
    // size fails the two together.
    const bool pushed = pushWorkload<OurVector>(kShort) == pushWorkload<StdVector>(kShort) &&
                        pushWorkload<OurVector>(kLong) == pushWorkload<StdVector>(kLong);
    ZIRBench::check("vector-push", pushed, "both vectors hold the same 1,000 elements");
    ZIRBench::check("vector-push-1M", pushed, "both vectors hold the same 1,000,000 elements");
    ZIRBench::check("vector-copy",
                    copyWorkload<OurVector, kShort>() == copyWorkload<StdVector, kShort>() &&
                        sameElements(copySource<OurVector, kShort>(), copySource<StdVector, kShort>()),
                    "both copies hold the same 1,000 elements");
    ZIRBench::check("vector-copy-1M",
                    copyWorkload<OurVector, kLong>() == copyWorkload<StdVector, kLong>() &&
                        sameElements(copySource<OurVector, kLong>(), copySource<StdVector, kLong>()),
                    "both copies hold the same 1,000,000 elements");
    ZIRBench::check("vector-insert", insertWorkload<OurVector>() == insertWorkload<StdVector>(),
                    "both vectors hold the same 4,096 elements in the same order");
}

void checkOtherRows() {
    bool equal = stringWorkload<ZIR::String>() == stringWorkload<std::string>();
    // The totals could agree by chance, so the words are also compared one by one, after
    // converting ours to a type that compares with std::string.
    for (std::size_t i = 0; i < words().size(); ++i)
        equal = equal && ZIR::convertString(wordsAs<ZIR::String>()[i]) == wordsAs<std::string>()[i];
    ZIRBench::check("string", equal, "both compose the same 64 texts");

    // The sum of k * 3 over the keys 0 to 99,999: 3 * 100,000 * 99,999 / 2 = 14,999,850,000. That
    // exceeds 32 bits, so the product starts with a long. Entries left after the erases would add
    // to the sum and fail the check.
    const long expected = 3L * kKeys * (kKeys - 1) / 2;
    ZIRBench::check("map", mapWorkload<OurMap>() == expected && mapWorkload<StdMap>() == expected,
                    "both find every value and end empty");
    ZIRBench::check("unordered-map",
                    mapWorkload<OurHashMap>() == expected && mapWorkload<StdHashMap>() == expected,
                    "both find every value and end empty");

    std::vector<int> thrice(kShort);
    for (int i = 0; i < kShort; ++i)
        thrice[static_cast<std::size_t>(i)] = i * 3;
    const AlignedFloat4s& aligned = copySource<AlignedFloat4s, kShort>();
    // A copy gets a block of its own, so its contents and its alignment are tested separately from
    // those of the source.
    const AlignedFloat4s copied(aligned);
    const bool same = pushWorkload<AlignedFloat4s>(kShort) == pushWorkload<Float4s>(kShort) &&
                      sameFloat4s(aligned, thrice) && sameFloat4s(copySource<Float4s, kShort>(), thrice) &&
                      sameFloat4s(copied, thrice);
    const bool onBoundary = ZIR::isAligned(aligned.data(), 16) && ZIR::isAligned(copied.data(), 16);
    ZIRBench::check("aligned-vector-push", same && onBoundary,
                    "both hold the same 1,000 vectors; the aligned ones on a 16-byte boundary");
    ZIRBench::check("aligned-vector-copy", same && onBoundary,
                    "both copies hold the same 1,000 vectors; the aligned ones on a 16-byte boundary");

    // The lambdas capture nothing, which is what lets them convert to function pointers; kBlocks
    // and kAlignment are constants and need no capture.
    const bool ours = allAlignedAndWritable(
        [](std::size_t, void** b) {
            for (int i = 0; i < kBlocks; ++i)
                b[i] = ZIR_private::newAlignedMemory(ZIR::eMemoryTypeObject, blockSize(i), kAlignment);
        },
        [](void** b) {
            for (int i = 0; i < kBlocks; ++i)
                ZIR_private::deleteAlignedMemory(ZIR::eMemoryTypeObject, b[i]);
        });
    const bool peer = allAlignedAndWritable(
        [](std::size_t, void** b) {
            for (int i = 0; i < kBlocks; ++i)
                if (posix_memalign(&b[i], kAlignment, blockSize(i)) != 0)
                    std::abort();
        },
        [](void** b) {
            for (int i = 0; i < kBlocks; ++i)
                std::free(b[i]);
        });
    ZIRBench::check("aligned", ours && peer, "every block of both sides on a 64-byte boundary and writable");
}

// A row of two sides that each run `work` once per iteration, over `items` items.
template <class Result>
void addPair(const char* row, std::int64_t items, Result (*ours)(), Result (*peer)()) {
    // The function pointer is captured by value because the benchmark runs from runMain, long
    // after this call has returned.
    ZIRBench::add(row, Side::Ours, items, [ours](benchmark::State& s) {
        for (auto _ : s)
            benchmark::DoNotOptimize(ours());
    });
    ZIRBench::add(row, Side::Peer, items, [peer](benchmark::State& s) {
        for (auto _ : s)
            benchmark::DoNotOptimize(peer());
    });
}

// Turns the element count into a template argument, giving the function without parameters that
// addPair takes.
template <class Vector, int N> long push() {
    return pushWorkload<Vector>(N);
}

void registerRows() {
    const double goal = 0.95;
    // The row id is the link between defineRow, the benchmarks, the checks and the notes, so it
    // has to be spelled the same in each of them.
    ZIRBench::defineRow("vector-push-1M",
                        {"std::vector of int on ZIRAllocator: 1M push_backs from empty (per element)",
                         "std::allocator", goal});
    ZIRBench::defineRow("vector-push",
                        {"std::vector of int on ZIRAllocator: 1,000 push_backs from empty (per element)",
                         "std::allocator", goal});
    ZIRBench::defineRow("vector-copy", {"std::vector of int on ZIRAllocator: copy of 1,000 (per element)",
                                        "std::allocator", goal});
    ZIRBench::defineRow("vector-copy-1M", {"std::vector of int on ZIRAllocator: copy of 1M (per element)",
                                           "std::allocator", goal});
    ZIRBench::defineRow("vector-insert",
                        {"std::vector of int on ZIRAllocator: 4,096 inserted 16 at a time in the middle "
                         "(per element)",
                         "std::allocator", goal});
    ZIRBench::defineRow(
        "string", {"ZIR::String: compose, copy, append, compare 64 texts (per text)", "std::string", goal});
    ZIRBench::defineRow("map", {"std::map of int on ZIRAllocator: 100k inserts, finds, erases (per key)",
                                "std::allocator", goal});
    ZIRBench::defineRow("unordered-map",
                        {"std::unordered_map of int on ZIRAllocator: 100k inserts, finds, erases (per key)",
                         "std::allocator", goal});
    ZIRBench::defineRow("aligned-vector-push",
                        {"std::vector of float4 on ZIRAlignedAllocator<float4, 16>: 1,000 push_backs from "
                         "empty (per element)",
                         "ZIRAllocator<float4>", goal});
    ZIRBench::defineRow(
        "aligned-vector-copy",
        {"std::vector of float4 on ZIRAlignedAllocator<float4, 16>: copy of 1,000 (per element)",
         "ZIRAllocator<float4>", goal});
    ZIRBench::defineRow("aligned",
                        {"newAlignedMemory + deleteAlignedMemory, alignment 64, 16 B-4 KiB (per block)",
                         "posix_memalign + free", 1.0});

    addPair("vector-push-1M", kLong, &push<OurVector, kLong>, &push<StdVector, kLong>);
    addPair("vector-push", kShort, &push<OurVector, kShort>, &push<StdVector, kShort>);
    addPair("vector-copy", kShort, &copyWorkload<OurVector, kShort>, &copyWorkload<StdVector, kShort>);
    addPair("vector-copy-1M", kLong, &copyWorkload<OurVector, kLong>, &copyWorkload<StdVector, kLong>);
    addPair("vector-insert", kInserted, &insertWorkload<OurVector>, &insertWorkload<StdVector>);
    // The item count has to match the number of words, as one call composes one text per word.
    addPair("string", 64, &stringWorkload<ZIR::String>, &stringWorkload<std::string>);
    addPair("map", kKeys, &mapWorkload<OurMap>, &mapWorkload<StdMap>);
    addPair("unordered-map", kKeys, &mapWorkload<OurHashMap>, &mapWorkload<StdHashMap>);
    addPair("aligned-vector-push", kShort, &push<AlignedFloat4s, kShort>, &push<Float4s, kShort>);
    addPair("aligned-vector-copy", kShort, &copyWorkload<AlignedFloat4s, kShort>,
            &copyWorkload<Float4s, kShort>);
    // These workloads need an array to fill, so they do not fit addPair; the array is set up once,
    // outside the loop.
    ZIRBench::add("aligned", Side::Ours, kBlocks, [](benchmark::State& s) {
        void* blocks[kBlocks];
        for (auto _ : s)
            oursAligned(blocks);
    });
    ZIRBench::add("aligned", Side::Peer, kBlocks, [](benchmark::State& s) {
        void* blocks[kBlocks];
        for (auto _ : s)
            posixAligned(blocks);
    });
    for (const char* row : {"vector-push-1M", "vector-push", "vector-copy", "vector-copy-1M", "vector-insert",
                            "string", "map", "unordered-map", "aligned-vector-push", "aligned-vector-copy"})
        ZIRBench::note(row, "no hooks installed");
}

} // namespace

int main(int argc, char** argv) {
    registerRows();
    // The checks run before the timings and also build the shared word lists, keys and copy
    // sources, which keeps that work out of the measured loops.
    checkVectorRows();
    checkOtherRows();
    return ZIRBench::runMain(argc, argv);
}
