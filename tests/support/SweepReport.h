#ifndef ZIR_TESTS_SUPPORT_SWEEPREPORT_H
#define ZIR_TESTS_SUPPORT_SWEEPREPORT_H

// What an exhaustive sweep reports when it fails: how many values mismatched and the first few of
// them, gathered from any number of threads; and hexadecimal text for bit patterns.

#include <cstdint>
#include <mutex>
#include <sstream>
#include <string>

namespace ZIRTest {

class Mismatches {
public:
    void add(const std::string& text) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (count_++ < 10)
            first_ += text + "\n";
    }
    std::uint64_t count() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return count_;
    }
    std::string first() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return first_;
    }

private:
    mutable std::mutex mutex_;
    std::uint64_t count_ = 0;
    std::string first_;
};

inline std::string hex(std::uint64_t v) {
    std::ostringstream os;
    os << "0x" << std::hex << v;
    return os.str();
}

} // namespace ZIRTest

#endif
