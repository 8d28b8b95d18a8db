#ifndef ZIR_TESTS_SUPPORT_FILELOCK_H
#define ZIR_TESTS_SUPPORT_FILELOCK_H

// A lock on every byte of a file from an offset on, held through a handle of its own while the
// object lives: on Windows a write of another handle that reaches a locked byte is refused
// (LockFileEx), as a full disk refuses it. Only Windows: elsewhere locks do not refuse writes.

#include <string>

#if defined(_WIN32)

namespace ZIRTest {

class FileLock {
public:
    FileLock(const std::string& path, unsigned long long from);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool locked() const { return locked_; }
    void release();

private:
    void* handle_ = nullptr;
    unsigned long long from_;
    bool locked_ = false;
};

} // namespace ZIRTest

#endif

#endif
