#ifndef ZIR_TESTS_SUPPORT_ENVIRONMENT_H
#define ZIR_TESTS_SUPPORT_ENVIRONMENT_H

// The process environment as the tests change it, on every system: setenv and unsetenv (Windows
// has neither: there they change the C runtime's environment, which getenv reads and child
// processes inherit), and what the systems answer differently.

#include <cstddef>
#include <cstdlib>

#if defined(_WIN32)
inline int setenv(const char* name, const char* value, int overwrite) {
    if (overwrite == 0 && std::getenv(name) != nullptr)
        return 0;
    return ::_putenv_s(name, value) == 0 ? 0 : -1;
}
inline int unsetenv(const char* name) {
    return ::_putenv_s(name, "") == 0 ? 0 : -1;
}
#endif

namespace ZIRTest {

#if defined(_WIN32)
// Windows: "Path" and "PATH" name one variable; a variable set to "" is removed; a value holds at
// most 32,767 characters.
constexpr bool kEnvironmentNamesIgnoreCase = true;
constexpr bool kEmptyValueRemovesVariable = true;
constexpr std::size_t kLongestEnvironmentValue = 32767;
#else
constexpr bool kEnvironmentNamesIgnoreCase = false;
constexpr bool kEmptyValueRemovesVariable = false;
constexpr std::size_t kLongestEnvironmentValue = static_cast<std::size_t>(-1);
#endif

} // namespace ZIRTest

#endif
