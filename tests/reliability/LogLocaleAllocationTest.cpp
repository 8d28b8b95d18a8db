// The one allocation of the library that does not reach the hooks: the log streams' locale, which
// std::locale makes from the global operator new. It is made once per process, with the first
// stream, and never again: later streams, every kind of number written to them and the standard
// facet's rare cases take nothing from the global operator new, and nothing from the hooks while
// they write. When it cannot be made, the stream that asked for it fails and keeps no block.

#include "FailureInjection.h"
#include "logging/LoggingTestSupport.h"

#include <zir/core/logging/LogStream.h>
#include <zir/core/logging/LogStreamLocker.h>

#include <gtest/gtest.h>

#include <iomanip>
#include <new>
#include <string>

using ZIR::Logging::LogStream;
using ZIR::Logging::LogStreamLocker;

namespace {

class LogLocale : public ZIRTest::HookedTest {};

// Numbers of every kind, the standard facet's cases among them (long double, hexfloat,
// showpoint, a large precision, an infinity).
void writeNumbers(LogStream& stream) {
    LogStreamLocker locker(&stream);
    std::ostream& out = stream.ostr();
    out << 1 << -2L << 3u << 4ULL << true << 5.5 << 6.5f << &stream << std::boolalpha << false << "\n";
    out << 7.5L << std::hexfloat << 8.5 << std::defaultfloat << std::showpoint << 9.0 << std::noshowpoint
        << std::setprecision(300) << 0.1 << std::setprecision(6) << 1.0 / 0.0 << "\n";
}

// Whether the global operator new is this program's counting one (a memory checker replaces it).
bool globalNewIsCounted() {
    // A call of the function itself (a new-expression may be elided by the compiler).
    const long before = ZIRTest::GlobalAllocations::outstanding();
    void* const probe = ::operator new(sizeof(long));
    const bool counted = ZIRTest::GlobalAllocations::outstanding() != before;
    ::operator delete(probe);
    return counted;
}

constexpr const char* kNotCounted = "the global operator new is not this program's here (a memory checker "
                                    "replaces it)";

} // namespace

TEST_F(LogLocale, IsMadeOncePerProcessFromTheGlobalOperatorNew) {
    if (!globalNewIsCounted())
        GTEST_SKIP() << kNotCounted;
    ZIRLogTest::TempFile file("locale");
    const long before = ZIRTest::GlobalAllocations::outstanding();
    {
        LogStream first(ZIR::String(file.c_str()));
        writeNumbers(first);
    }
    const long made = ZIRTest::GlobalAllocations::outstanding() - before;
#if defined(_WIN32)
    // A program's replacement of the global operator new is not seen inside a DLL: the library's
    // locale comes from the C++ runtime's operator new, never from this program's.
    EXPECT_EQ(made, 0);
    return;
#endif
    EXPECT_GT(made, 0); // the locale, kept for the rest of the process
    for (const char* target : {"debugger", file.c_str()}) {
        LogStream stream{ZIR::String(target)};
        const ZIRTest::AllocationWindow writing;
        writeNumbers(stream);
        EXPECT_EQ(writing.allocations(), 0) << target;
    }
    EXPECT_EQ(ZIRTest::GlobalAllocations::outstanding() - before, made);
}

// The first stream of the process makes the locale; when the global operator new refuses it, the
// stream's construction fails with std::bad_alloc and every block the stream took from the hooks
// is back. The next stream makes the locale and works.
TEST_F(LogLocale, AFailedLocaleLeavesNoBlockOfTheStream) {
    if (!globalNewIsCounted())
        GTEST_SKIP() << kNotCounted;
    ZIRLogTest::TempFile file("locale-fails");
    const long before = ZIRTest::counters().outstanding();
    bool thrown = false;
    ZIRTest::GlobalAllocations::failAllocation(1);
    try {
        LogStream stream(ZIR::String(file.c_str()));
    } catch (const std::bad_alloc&) {
        thrown = true;
    }
    ZIRTest::GlobalAllocations::failAllocation(0);
#if defined(_WIN32)
    // This program's operator new is not the DLL's: its failure does not reach the locale.
    EXPECT_FALSE(thrown);
#else
    if (!thrown)
        GTEST_SKIP() << "the locale was made by an earlier test of this process";
#endif
    EXPECT_EQ(ZIRTest::counters().outstanding(), before);
    {
        LogStream stream(ZIR::String(file.c_str()));
        writeNumbers(stream);
    }
    EXPECT_EQ(ZIRTest::counters().outstanding(), before);
}
