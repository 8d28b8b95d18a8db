#ifndef ZIR_TESTS_SUPPORT_MACHINECODE_H
#define ZIR_TESTS_SUPPORT_MACHINECODE_H

// A function that returns 42, in the machine code of this processor, for the tests that run code
// placed in executable memory. ZIR_TEST_MACHINE_CODE is defined where the code is known.

#include <cstring>

namespace ZIRTest {

#if defined(__x86_64__)
#define ZIR_TEST_MACHINE_CODE 1
const unsigned char kReturnFortyTwo[] = {0xb8, 0x2a, 0x00, 0x00, 0x00, 0xc3}; // mov eax, 42; ret
#elif defined(__aarch64__)
#define ZIR_TEST_MACHINE_CODE 1
const unsigned char kReturnFortyTwo[] = {0x40, 0x05, 0x80, 0x52, 0xc0, 0x03, 0x5f, 0xd6}; // mov w0, #42; ret
#endif

#ifdef ZIR_TEST_MACHINE_CODE
// Copies the function into region (at least sizeof kReturnFortyTwo bytes, executable), makes it
// visible to instruction fetch (ARM's caches do not follow stores on their own) and calls it.
inline int runReturnFortyTwo(void* region) {
    std::memcpy(region, kReturnFortyTwo, sizeof kReturnFortyTwo);
    char* begin = static_cast<char*>(region);
    __builtin___clear_cache(begin, begin + sizeof kReturnFortyTwo);
    int (*function)() = nullptr;
    std::memcpy(&function, &region, sizeof function);
    return function();
}
#endif

} // namespace ZIRTest

#endif
