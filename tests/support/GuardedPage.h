#ifndef ZIR_TESTS_SUPPORT_GUARDEDPAGE_H
#define ZIR_TESTS_SUPPORT_GUARDEDPAGE_H

// Memory pages for the tests: the system's page size, and one page that may be read and written
// between two that may not (mmap and mprotect; VirtualAlloc and VirtualProtect on Windows), so that
// a read or write past either end of a run faults.

#include <cstddef>

namespace ZIRTest {

std::size_t pageSize();

class GuardedPage {
public:
    GuardedPage();
    ~GuardedPage();
    GuardedPage(const GuardedPage&) = delete;
    GuardedPage& operator=(const GuardedPage&) = delete;

    // False when the system refused the pages or their protection.
    bool ready() const { return base_ != nullptr; }
    unsigned char* begin() const { return base_ + size_; }
    unsigned char* end() const { return base_ + 2 * size_; }

private:
    std::size_t size_;
    unsigned char* base_ = nullptr;
};

} // namespace ZIRTest

#endif
