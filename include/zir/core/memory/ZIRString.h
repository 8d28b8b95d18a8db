#ifndef ZIR_CORE_MEMORY_ZIRSTRING_H
#define ZIR_CORE_MEMORY_ZIRSTRING_H

// ZIR::String, the string type of the library's interface: the standard string on ZIRAllocator,
// instantiated once in the library and exported, so library and clients share one definition.
//
// The conversions to and from the standard string and the mixed comparisons keep every
// character, embedded NULs included: "ab\0c" converts to all four characters and compares unequal
// to "ab" in both directions.

#include <zir/core/ZIRCoreExport.h>
#include <zir/core/memory/ZIRAllocator.h>

#include <string>
#include <vector>

namespace ZIR {

using String = std::basic_string<char, std::char_traits<char>, ZIRAllocator<char>>;
using StringVector = std::vector<String, ZIRAllocator<String>>;

ZIR_CORE_EXPORT std::string convertString(const String& s);
ZIR_CORE_EXPORT String convertString(const std::string& s);
// Element by element, in order; an empty source gives an empty result.
ZIR_CORE_EXPORT std::vector<std::string> convertString(const StringVector& v);
ZIR_CORE_EXPORT StringVector convertString(const std::vector<std::string>& v);

// Equal when both hold the same characters, the same number of them.
ZIR_CORE_EXPORT bool operator==(const String& a, const std::string& b);
ZIR_CORE_EXPORT bool operator!=(const String& a, const std::string& b);
ZIR_CORE_EXPORT bool operator==(const std::string& a, const String& b);
ZIR_CORE_EXPORT bool operator!=(const std::string& a, const String& b);

} // namespace ZIR

#if ZIR_CORE_EXTERN_TEMPLATES
extern template class ZIR_CORE_EXPORT
    std::basic_string<char, std::char_traits<char>, ZIR::ZIRAllocator<char>>;
#endif

#endif
