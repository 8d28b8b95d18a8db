// The guarded pages of the tests, on the system's own calls.

#include "support/GuardedPage.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace ZIRTest {

#if defined(_WIN32)

std::size_t pageSize() {
    SYSTEM_INFO info;
    ::GetSystemInfo(&info);
    return info.dwPageSize;
}

GuardedPage::GuardedPage() : size_(pageSize()) {
    // One block of three pages, so the guards adjoin the usable page. With 4096-byte pages, bytes
    // 0 to 4095 and 8192 to 12287 lose all access, and begin() is base_ + 4096.
    void* p = ::VirtualAlloc(nullptr, 3 * size_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (p == nullptr)
        return;
    base_ = static_cast<unsigned char*>(p);
    DWORD previous = 0;
    if (!::VirtualProtect(base_, size_, PAGE_NOACCESS, &previous) ||
        !::VirtualProtect(base_ + 2 * size_, size_, PAGE_NOACCESS, &previous)) {
        ::VirtualFree(base_, 0, MEM_RELEASE);
        // A null base_ makes ready() false and keeps the destructor from releasing the block a
        // second time.
        base_ = nullptr;
    }
}

GuardedPage::~GuardedPage() {
    if (base_ != nullptr)
        ::VirtualFree(base_, 0, MEM_RELEASE);
}

#else

std::size_t pageSize() {
    return static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

GuardedPage::GuardedPage() : size_(pageSize()) {
    void* p = ::mmap(nullptr, 3 * size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return;
    base_ = static_cast<unsigned char*>(p);
    // mprotect takes page-aligned addresses: mmap returns one, and 2 * size_ keeps to whole pages.
    if (::mprotect(base_, size_, PROT_NONE) != 0 || ::mprotect(base_ + 2 * size_, size_, PROT_NONE) != 0) {
        ::munmap(base_, 3 * size_);
        base_ = nullptr;
    }
}

GuardedPage::~GuardedPage() {
    // munmap needs the full length, guards included, where VirtualFree with MEM_RELEASE takes size
    // 0.
    if (base_ != nullptr)
        ::munmap(base_, 3 * size_);
}

#endif

} // namespace ZIRTest
