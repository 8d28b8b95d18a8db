// Allocation-failure sweeps over the library frame: initialization, the exception classes, the
// library's strings and containers on its allocators.

#include "FailureInjection.h"

#include <zir/core/CoreLibrary.h>
#include <zir/core/exceptions/Assert.h>
#include <zir/core/exceptions/CPURuntimeException.h>
#include <zir/core/exceptions/InternalException.h>
#include <zir/core/exceptions/LogicalException.h>
#include <zir/core/exceptions/ParameterException.h>
#include <zir/core/exceptions/ResourceException.h>
#include <zir/core/exceptions/SharedException.h>
#include <zir/core/logging/LogManager.h>
#include <zir/core/math/Vector.h>
#include <zir/core/memory/ZIRAlignedAllocator.h>
#include <zir/core/memory/ZIRMemory.h>
#include <zir/core/memory/ZIRString.h>

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

using namespace ZIR;
using ZIRTest::completesWithFailureAt;
using ZIRTest::Source;

namespace {

class FoundationSweep : public ZIRTest::HookedTest {};

// Texts longer than the strings' own short buffer, so that every copy allocates.
const char* const kFile = "src/some/deeply/nested/folder/of/the/framework/Component.cpp";
const char* const kMessage = "a condition text long enough to need a heap block of its own";

bool logManagerExists() {
    try {
        Logging::LogManager::instance();
        return true;
    } catch (const InternalException&) {
        return false;
    }
}

} // namespace

TEST_F(FoundationSweep, FailedInitializeLeavesTheLibraryNotInitialized) {
    ZIRTest::sweepBoth("Core::Library::initialize", [](Source source, long k) {
        const long before = ZIRTest::outstanding(source);
        const bool done = completesWithFailureAt(source, k, [] { Core::Library::initialize(); });
        if (!done) {
            EXPECT_FALSE(Core::Library::isInitialized()) << k;
            EXPECT_FALSE(logManagerExists()) << k;
            return false;
        }
        EXPECT_TRUE(Core::Library::isInitialized());
        EXPECT_TRUE(logManagerExists());
        Core::Library::terminate();
        EXPECT_EQ(ZIRTest::outstanding(source), before);
        return true;
    });
    // A failed initialize can be followed by a working cycle, through the scope-bound form too.
    ZIRTest::sweepBoth("Core::AutoInitializer", [](Source source, long k) {
        return completesWithFailureAt(source, k, [] {
            Core::AutoInitializer init;
            EXPECT_TRUE(Core::Library::isInitialized());
        });
    });
    EXPECT_FALSE(Core::Library::isInitialized());
}

// One row per exception class: construction with texts that allocate, then copy and clone.
struct ExceptionCase {
    const char* name;
    std::function<ExceptionBase*()> make; // made with ZIR_NEW, so the block is counted too
    const char* what;
};

TEST_F(FoundationSweep, ExceptionConstructionCopyAndCloneLeaveNothingBehind) {
    boost::shared_ptr<std::exception> wrapped = boost::make_shared<std::runtime_error>(kMessage);
    const std::vector<ExceptionCase> cases = {
        {"ExceptionBase", [] { return ZIR_NEW ExceptionBase(kMessage); }, kMessage},
        {"LogicalException", [] { return ZIR_NEW LogicalException(kFile, 17, kMessage); },
         "ZIR logical exception"},
        {"InternalException", [] { return ZIR_NEW InternalException(kFile, 17, kMessage); },
         "ZIR Internal exception"},
        {"InternalException()", [] { return ZIR_NEW InternalException(); }, "ZIR Internal exception"},
        {"ParameterException", [] { return ZIR_NEW ParameterException(kFile, 17, kMessage); },
         "ZIR Parameter exception"},
        {"ResourceException", [] { return ZIR_NEW ResourceException(kFile, 17, kMessage); },
         "ZIR Resource Exception"},
        {"CPURuntimeException",
         [] { return ZIR_NEW CPURuntimeException(CPURuntimeException::ExceptionCondition(3)); },
         "CPU per-frame or per-pixel execution failure"},
        {"SharedException", [wrapped] { return ZIR_NEW SharedException(wrapped); }, kMessage},
    };
    for (const ExceptionCase& row : cases) {
        const std::string construct = std::string(row.name) + " construction";
        ZIRTest::sweepBoth(construct.c_str(), [&](Source source, long k) {
            ExceptionBase* e = nullptr;
            const bool done = completesWithFailureAt(source, k, [&] { e = row.make(); });
            if (done) {
                EXPECT_STREQ(e->what(), row.what) << row.name;
                ZIR_DELETE(e);
            }
            return done;
        });

        std::unique_ptr<ExceptionBase, void (*)(ExceptionBase*)> original(
            row.make(), [](ExceptionBase* p) { ZIR_DELETE(p); });
        const std::string clone = std::string(row.name) + " clone";
        ZIRTest::sweepBoth(clone.c_str(), [&](Source source, long k) {
            ExceptionBase* copy = nullptr;
            const bool done = completesWithFailureAt(source, k, [&] { copy = original->clone(); });
            if (done && copy == nullptr) {
                ADD_FAILURE() << row.name << ": clone returned null";
            } else if (done) {
                const ExceptionBase& originalRef = *original;
                EXPECT_EQ(typeid(*copy), typeid(originalRef)) << row.name;
                std::ostringstream a, b;
                a << *copy;
                b << *original;
                EXPECT_EQ(a.str(), b.str()) << row.name;
                ZIR_DELETE(copy);
            }
            return done;
        });
    }
    EXPECT_EQ(wrapped.use_count(), 2); // the one held by the row's function
}

TEST_F(FoundationSweep, ThrowingAnAssertionUnderAllocationFailure) {
    // The exception object itself may be the allocation that fails: then std::bad_alloc reaches the
    // caller in its place, and nothing is left behind.
    ZIRTest::sweepBoth("ZIR_ASSERT failure", [](Source source, long k) {
        bool caught = false;
        const bool done = completesWithFailureAt(source, k, [&] {
            try {
                ZIR_ASSERT(kMessage == nullptr);
            } catch (const InternalException& e) {
                caught = std::string(e.message()) == "kMessage == nullptr";
            }
        });
        if (done) {
            EXPECT_TRUE(caught);
        }
        return done;
    });
}

TEST_F(FoundationSweep, AssignmentOfExceptionsUnderAllocationFailure) {
    // Assignment gives the basic guarantee: after a failure both objects are valid, printable and
    // destroyed without a leak.
    const LogicalException source(kFile, 99, kMessage);
    ZIRTest::sweepBoth("LogicalException assignment", [&](Source source_, long k) {
        LogicalException target("another/long/file/name/for/the/target/object.cpp", 1,
                                "another message text that needs a block of its own");
        const bool done = completesWithFailureAt(source_, k, [&] { target = source; });
        std::ostringstream os;
        os << target;
        EXPECT_FALSE(os.str().empty());
        if (done) {
            EXPECT_STREQ(target.file(), kFile);
            EXPECT_STREQ(target.message(), kMessage);
            EXPECT_EQ(target.line(), 99);
        }
        return done;
    });
}

// A row of the conversion sweep: trial(source, k) converts `from` with the k-th allocation of the
// source failing and, when the run completes, compares the result with `expected` (both must
// outlive the row).
struct ConversionCase {
    const char* what;
    std::function<bool(Source, long)> trial;
};

template <class From, class Expected>
ConversionCase conversion(const char* what, const From& from, const Expected& expected) {
    return {what, [what, &from, &expected](Source source, long k) {
                decltype(convertString(from)) out;
                const bool done = completesWithFailureAt(source, k, [&] { out = convertString(from); });
                if (done) {
                    EXPECT_EQ(out, expected) << what;
                }
                return done;
            }};
}

TEST_F(FoundationSweep, StringBuildingAndConversions) {
    const std::string longText(200, 'x');
    const String longString(longText.c_str());

    ZIRTest::sweepBoth("ZIR::String building", [&](Source source, long k) {
        String built;
        const bool done = completesWithFailureAt(source, k, [&] {
            String s(kFile);
            s += " + ";
            s.append(kMessage);
            built = s + longString;
        });
        if (done) {
            EXPECT_EQ(built.size(), std::string(kFile).size() + 3 + std::string(kMessage).size() + 200);
        }
        return done;
    });

    ZIRTest::sweepBoth("ZIR::String stream", [&](Source source, long k) {
        String text;
        const bool done = completesWithFailureAt(source, k, [&] {
            std::basic_ostringstream<char, std::char_traits<char>, ZIRAllocator<char>> os;
            os.exceptions(std::ios::badbit); // a failed insertion must not go unnoticed here
            os << kFile << ':' << 12345 << ' ' << longString;
            text = os.str();
        });
        if (done) {
            EXPECT_EQ(text.size(), std::string(kFile).size() + 7 + 200);
        }
        return done;
    });

    // Every form of convertString: the result, once a run completes, equals the expected value.
    const StringVector zirList = {String(kFile), String(kMessage), String(), longString};
    const std::vector<std::string> stdList = {kFile, kMessage, "", longText};
    const ConversionCase conversions[] = {
        conversion("convertString(ZIR::String)", longString, longText),
        conversion("convertString(std::string)", longText, longText),
        conversion("convertString(StringVector)", zirList, stdList),
        conversion("convertString(std::vector<std::string>)", stdList, zirList),
    };
    for (const ConversionCase& row : conversions)
        ZIRTest::sweepBoth(row.what, row.trial);
}

TEST_F(FoundationSweep, FailedRegrowthLeavesTheVectorAsItWas) {
    // push_back that cannot regrow changes nothing: strings (which relocate, their moves do not
    // throw) keep their block and texts; vectors on the aligned allocator keep their elements.
    const String longString(kMessage);
    ZIRTest::sweepBoth("StringVector regrowth", [&](Source source, long k) {
        StringVector v(4, longString);
        const String* block = v.data();
        const bool done = completesWithFailureAt(source, k, [&] { v.push_back(longString); });
        EXPECT_EQ(v.size(), done ? 5u : 4u);
        if (!done) {
            EXPECT_EQ(v.data(), block);
            for (const String& s : v)
                EXPECT_EQ(s, longString);
        }
        return done;
    });

    using Run = std::vector<float4, ZIRAlignedAllocator<float4, 16>>;
    ZIRTest::sweepBoth("aligned vector copy and regrowth", [](Source source, long k) {
        Run v(8, float4(2.0f));
        const bool done = completesWithFailureAt(source, k, [&] {
            const Run copy(v);
            v.push_back(copy.front());
        });
        EXPECT_EQ(v.size(), done ? 9u : 8u);
        EXPECT_TRUE(isAligned(v.data(), 16));
        for (std::size_t i = 0; i < 8; ++i)
            EXPECT_EQ(v[i].x, 2.0f);
        return done;
    });
}
