// The byte-range lock of the tests: LockFileEx (Windows only).

#include "support/FileLock.h"

#if defined(_WIN32)

#include <windows.h>

namespace ZIRTest {

namespace {
// The locked length's high half: far beyond any test's file, and no end past the largest offset.
constexpr DWORD kLengthHigh = 0x0fffffff;

OVERLAPPED at(unsigned long long offset) {
    OVERLAPPED where{};
    where.Offset = static_cast<DWORD>(offset);
    where.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return where;
}
} // namespace

FileLock::FileLock(const std::string& path, unsigned long long from) : from_(from) {
    HANDLE file =
        ::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    handle_ = file;
    OVERLAPPED where = at(from_);
    locked_ = ::LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD,
                           kLengthHigh, &where) != FALSE;
}

void FileLock::release() {
    if (locked_) {
        OVERLAPPED where = at(from_);
        ::UnlockFileEx(static_cast<HANDLE>(handle_), 0, MAXDWORD, kLengthHigh, &where);
        locked_ = false;
    }
}

FileLock::~FileLock() {
    release();
    if (handle_ != nullptr)
        ::CloseHandle(static_cast<HANDLE>(handle_));
}

} // namespace ZIRTest

#endif
