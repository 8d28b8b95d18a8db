// Containers and strings on ZIRAllocator (no hooks installed) against the standard allocator, and
// aligned blocks against posix_memalign/free.

#include "support/BenchRows.h"

#include <zir/core/memory/ZIRAllocator.h>
#include <zir/core/memory/ZIRMemoryPrivate.h>
#include <zir/core/memory/ZIRString.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using ZIRBench::Side;

// ---- std::vector<int>: 1,000 push_backs from empty (ten regrowths); a copy of 1,000 -----------

constexpr int kVectorLength = 1000;

template <class Vector> long pushWorkload() {
    Vector v;
    for (int i = 0; i < kVectorLength; ++i)
        v.push_back(i * 3);
    benchmark::DoNotOptimize(v.data());
    return static_cast<long>(v.size()) + v[kVectorLength / 2];
}

template <class Vector> const Vector& copySource() {
    static const Vector v = [] {
        Vector result;
        for (int i = 0; i < kVectorLength; ++i)
            result.push_back(i * 3);
        return result;
    }();
    return v;
}

template <class Vector> long copyWorkload() {
    Vector copy(copySource<Vector>());
    benchmark::DoNotOptimize(copy.data());
    return static_cast<long>(copy.size()) + copy[kVectorLength / 2];
}

template <class Vector> void timePush(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(pushWorkload<Vector>());
}

template <class Vector> void timeCopy(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(copyWorkload<Vector>());
}

using OurVector = std::vector<int, ZIR::ZIRAllocator<int>>;
using StdVector = std::vector<int>;

// ---- strings: composing 64 texts of 30 to 100 characters, copying and comparing them -----------

const std::vector<std::string>& words() {
    static const std::vector<std::string> w = [] {
        ZIRBench::Random random(0x5eed0101);
        std::vector<std::string> result;
        for (int i = 0; i < 64; ++i) {
            std::string s;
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
        s += w[(i + 1) % w.size()];
        String copy(s);
        copy.append(s, 0, 16);
        total += copy.size() + (copy == s ? 1 : 0) + static_cast<unsigned char>(copy[copy.size() / 2]);
    }
    return total;
}

template <class String> void timeString(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(stringWorkload<String>());
}

// ---- aligned blocks: 64 blocks of 16 B to 4 KiB at alignment 64, then all released -------------

constexpr int kBlocks = 64;
constexpr int kAlignment = 64;

std::size_t blockSize(int i) {
    return static_cast<std::size_t>(16 << (i % 9));
} // 16 .. 4096

void oursAligned(void** blocks) {
    for (int i = 0; i < kBlocks; ++i)
        blocks[i] = ZIR_private::newAlignedMemory(ZIR::eMemoryTypeObject, blockSize(i), kAlignment);
    benchmark::DoNotOptimize(blocks[kBlocks - 1]);
    for (int i = 0; i < kBlocks; ++i)
        ZIR_private::deleteAlignedMemory(ZIR::eMemoryTypeObject, blocks[i]);
}

void posixAligned(void** blocks) {
    for (int i = 0; i < kBlocks; ++i)
        if (posix_memalign(&blocks[i], kAlignment, blockSize(i)) != 0)
            std::abort();
    benchmark::DoNotOptimize(blocks[kBlocks - 1]);
    for (int i = 0; i < kBlocks; ++i)
        std::free(blocks[i]);
}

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

void checkRows() {
    {
        const bool same = pushWorkload<OurVector>() == pushWorkload<StdVector>() &&
                          copyWorkload<OurVector>() == copyWorkload<StdVector>();
        const OurVector& a = copySource<OurVector>();
        const StdVector& b = copySource<StdVector>();
        const bool equal = std::equal(a.begin(), a.end(), b.begin(), b.end());
        ZIRBench::check("vector-push", same && equal, "both vectors hold the same 1,000 elements");
        ZIRBench::check("vector-copy", same && equal, "both copies hold the same 1,000 elements");
    }
    {
        bool equal = stringWorkload<ZIR::String>() == stringWorkload<std::string>();
        for (std::size_t i = 0; i < words().size(); ++i)
            equal = equal && ZIR::convertString(wordsAs<ZIR::String>()[i]) == wordsAs<std::string>()[i];
        ZIRBench::check("string", equal, "both compose the same 64 texts");
    }
    {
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
        ZIRBench::check("aligned", ours && peer,
                        "every block of both sides on a 64-byte boundary and writable");
    }
}

void registerRows() {
    ZIRBench::defineRow("vector-push",
                        {"std::vector of int on ZIRAllocator: 1,000 push_backs from empty (per element)",
                         "std::allocator", 0.95, 0.0, false});
    ZIRBench::defineRow("vector-copy", {"std::vector of int on ZIRAllocator: copy of 1,000 (per element)",
                                        "std::allocator", 0.95, 0.0, false});
    ZIRBench::defineRow("string", {"ZIR::String: compose, copy, append, compare 64 texts (per text)",
                                   "std::string", 0.95, 0.0, false});
    ZIRBench::defineRow("aligned",
                        {"newAlignedMemory + deleteAlignedMemory, alignment 64, 16 B-4 KiB (per block)",
                         "posix_memalign + free", 1.0, 0.0, false});
    ZIRBench::add("vector-push", Side::Ours, kVectorLength, &timePush<OurVector>);
    ZIRBench::add("vector-push", Side::Peer, kVectorLength, &timePush<StdVector>);
    ZIRBench::add("vector-copy", Side::Ours, kVectorLength, &timeCopy<OurVector>);
    ZIRBench::add("vector-copy", Side::Peer, kVectorLength, &timeCopy<StdVector>);
    ZIRBench::add("string", Side::Ours, 64, &timeString<ZIR::String>);
    ZIRBench::add("string", Side::Peer, 64, &timeString<std::string>);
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
    ZIRBench::note("vector-push", "no hooks installed");
    ZIRBench::note("vector-copy", "no hooks installed");
    ZIRBench::note("string", "no hooks installed");
}

} // namespace

int main(int argc, char** argv) {
    registerRows();
    checkRows();
    return ZIRBench::runMain(argc, argv);
}
