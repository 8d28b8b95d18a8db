// The string stream of the library's text forms: default settings, a buffer from the hooks, and
// an allocation failure that reaches the caller instead of cutting the text.

#include "core/TextStream.h"

#include <zir/core/memory/ZIRMemory.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <ios>
#include <new>
#include <sstream>
#include <string>

using namespace ZIR;

namespace {

std::atomic<int> hookAllocations{0};
std::atomic<bool> refuse{false};
std::atomic<bool> foreignFile{false};

void* allocate(std::size_t size, MemoryType, const char* file, int) {
    if (refuse.load())
        throw std::bad_alloc();
    if (std::string(file) != "include/zir/core/memory/ZIRAllocator.h")
        foreignFile = true;
    ++hookAllocations;
    return std::malloc(size != 0 ? size : 1);
}

void release(void* block, MemoryType, const char*, int) {
    std::free(block);
}

// Hooks install once per process.
void installHooks() {
    static const bool installed = (setAllocationDeallocationFunction(&allocate, &release), true);
    static_cast<void>(installed);
}

} // namespace

TEST(TextStream, DefaultSettingsButTheExceptionMask) {
    Internal::TextStream text;
    std::ostringstream plain;
    EXPECT_EQ(text.flags(), plain.flags());
    EXPECT_EQ(text.precision(), plain.precision());
    EXPECT_EQ(text.fill(), plain.fill());
    EXPECT_EQ(text.exceptions(), std::ios_base::badbit);
    text << 1.5 << ' ' << 10u << ' ' << -3 << ' ' << true << ' ' << 1e-7f;
    EXPECT_EQ(text.str(), String("1.5 10 -3 1 1e-07"));
}

TEST(TextStream, BufferComesFromTheHooks) {
    installHooks();
    const int before = hookAllocations.load();
    Internal::TextStream text;
    text << std::string(1000, 'x');
    const String result = text.str();
    EXPECT_EQ(result.size(), 1000u);
    EXPECT_GT(hookAllocations.load(), before);
    EXPECT_FALSE(foreignFile.load());
}

// Without badbit in the mask a stream would swallow the failure and leave a cut text.
TEST(TextStream, AllocationFailureReachesTheCaller) {
    installHooks();
    std::basic_ostringstream<char, std::char_traits<char>, ZIRAllocator<char>> unmasked;
    Internal::TextStream text;
    refuse = true;
    unmasked << std::string(1000, 'x');
    EXPECT_TRUE(unmasked.bad());
    EXPECT_THROW(text << std::string(1000, 'x'), std::bad_alloc);
    refuse = false;
}
