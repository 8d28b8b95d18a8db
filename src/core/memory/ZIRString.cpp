// ZIR::String: the one instantiation of the allocator-backed string, and its conversions.

#include <zir/core/memory/ZIRString.h>

// Emits the members of the instantiated template here, whether or not this source uses them.
template class std::basic_string<char, std::char_traits<char>, ZIR::ZIRAllocator<char>>;

namespace ZIR {

template class ZIRAllocator<char>;

// Every conversion takes the whole character range, embedded NULs included.
std::string convertString(const String& s) {
    return std::string(s.data(), s.size());
}

String convertString(const std::string& s) {
    return String(s.data(), s.size());
}

std::vector<std::string> convertString(const StringVector& v) {
    std::vector<std::string> result;
    result.reserve(v.size());
    for (const String& s : v)
        result.push_back(convertString(s));
    return result;
}

StringVector convertString(const std::vector<std::string>& v) {
    StringVector result;
    result.reserve(v.size());
    for (const std::string& s : v)
        result.push_back(convertString(s));
    return result;
}

namespace {
bool sameCharacters(const char* a, std::size_t na, const char* b, std::size_t nb) {
    // Lengths go first because compare reads na characters from both sides; embedded NULs count,
    // so "a" and "a\0b" differ.
    return na == nb && std::char_traits<char>::compare(a, b, na) == 0;
}
} // namespace

bool operator==(const String& a, const std::string& b) {
    return sameCharacters(a.data(), a.size(), b.data(), b.size());
}
bool operator!=(const String& a, const std::string& b) {
    return !(a == b);
}
bool operator==(const std::string& a, const String& b) {
    return sameCharacters(a.data(), a.size(), b.data(), b.size());
}
bool operator!=(const std::string& a, const String& b) {
    return !(a == b);
}

} // namespace ZIR
