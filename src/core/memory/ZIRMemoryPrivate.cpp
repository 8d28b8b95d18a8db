// The library's allocation entry points: aligned and executable blocks, operator new, boundaries.

#include <zir/core/memory/ZIRMemoryPrivate.h>

#include <zir/core/detail/HookDispatch.h>
#include <zir/core/exceptions/Assert.h>

#include "core/platform/Platform.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <new>

namespace ZIR_private {

ZIR::AllocationFunction allocationFunction = nullptr;
ZIR::DeallocationFunction deallocationFunction = nullptr;
ZIR::ExecutableAllocationFunction executableAllocationFunction = nullptr;
ZIR::ExecutableDeallocationFunction executableDeallocationFunction = nullptr;
ZIR::MemoryCheckFunction memoryCheckFunction = nullptr;

void* executableNew(std::size_t size, const char* file, int line) {
    if (executableAllocationFunction != nullptr)
        return executableAllocationFunction(size, file, line);
    return ZIR::Internal::Platform::allocateExecutableMemory(size);
}

void executableDelete(void* block, const char* file, int line) {
    if (executableDeallocationFunction != nullptr) {
        executableDeallocationFunction(block, file, line);
        return;
    }
    ZIR::Internal::Platform::releaseExecutableMemory(block);
}

bool checkMemoryLegal(const void* block, std::size_t size) {
    if (memoryCheckFunction != nullptr)
        return memoryCheckFunction(block, size);
    return true;
}

namespace {
// An aligned block is preceded by the raw address of the request it was carved out of, kept in a
// 64-bit word in the machine's byte order.
constexpr std::size_t kRawAddressBytes = 8;
static_assert(sizeof(void*) <= kRawAddressBytes, "a raw address fits in its word");
} // namespace

void* newAlignedMemory(ZIR::MemoryType type, std::size_t size, int alignment) {
    ZIR_ASSERT(alignment > 0);
    const std::int64_t wideAlignment = alignment;
    const std::size_t extra = static_cast<std::size_t>(wideAlignment) + kRawAddressBytes;
    if (size > SIZE_MAX - extra)
        throw std::bad_alloc();
    const std::size_t total = size + extra;
    const ZIR::MemoryType rawType =
        type == ZIR::eMemoryTypeArray ? ZIR::eMemoryTypeArray : ZIR::eMemoryTypeObject;
    char* raw = static_cast<char*>(ZIR::detail::allocateBlock(total, rawType, __FILE__, __LINE__));

    std::uintptr_t p = reinterpret_cast<std::uintptr_t>(raw) + kRawAddressBytes;
    const std::uintptr_t r = addressRemainder(p, static_cast<std::uintptr_t>(wideAlignment));
    if (r != 0)
        p += static_cast<std::uintptr_t>(wideAlignment) - r;
    char* resultP = raw + (p - reinterpret_cast<std::uintptr_t>(raw));
    std::memcpy(resultP - kRawAddressBytes, &raw, sizeof raw);
    // The condition text is part of the interface, spaces included.
    // clang-format off
    ZIR_ASSERT(ZIR::isAligned( resultP, alignment ));
    // clang-format on
    return resultP;
}

void deleteAlignedMemory(ZIR::MemoryType type, void* block) {
    if (block == nullptr)
        return;
    void* raw;
    std::memcpy(&raw, static_cast<char*>(block) - kRawAddressBytes, sizeof raw);
    if (type == ZIR::eMemoryTypeArray)
        ZIR::detail::releaseBlock(raw, ZIR::eMemoryTypeArray, __FILE__, __LINE__);
    else
        ZIR::detail::releaseBlock(raw, ZIR::eMemoryTypeObject, __FILE__, __LINE__);
}

} // namespace ZIR_private

namespace ZIR {

int incrementToBoundary(int value, int boundary) {
    ZIR_ASSERT(boundary > 0);
    const int r = value % boundary;
    if (r == 0)
        return value;
    // Widened so that a sum past INT_MAX is still exact when the assertion tests it; 13 with
    // boundary 8 gives 13 + (8 - 5) = 16.
    const long long result = static_cast<long long>(value) + (static_cast<long long>(boundary) - r);
    ZIR_ASSERT(result <= INT_MAX);
    return static_cast<int>(result);
}

std::size_t incrementToBoundaryPtr(std::size_t value, int boundary) {
    ZIR_ASSERT(boundary != 0);
    const std::uint64_t b = static_cast<std::uint64_t>(static_cast<std::int64_t>(boundary));
    const std::uint64_t r = value % b;
    if (r == 0)
        return value;
    return value + (b - r);
}

} // namespace ZIR

void* operator new(std::size_t size, ZIR::MemoryType type, const char* file, int line) {
    return ZIR::detail::allocateBlock(size, type, file, line);
}

void operator delete(void* block, ZIR::MemoryType type, const char* file, int line) noexcept {
    ZIR::detail::releaseBlock(block, type, file, line);
}
