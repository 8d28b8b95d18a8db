/*
 * Exercises the process-wide memory hooks: which installations are accepted, what the allocation
 * paths do with and without hooks, and whether each recorded block comes back. Small hook
 * functions, or the shared counting hooks, are installed first, and the allocations that follow
 * run through them. The counting hooks keep allocation and release logs that the later tests
 * compare by block, type, file and line. Hooks must be in place before the library is initialized,
 * and no test removes the ones it installed, so each test relies on starting with none.
 */
#include "support/CountingHooks.h"
#include "support/MachineCode.h"

#include <zir/core/CoreLibrary.h>
#include <zir/core/exceptions/InternalException.h>
#include <zir/core/exceptions/SharedException.h>
#include <zir/core/math/Vector.h>
#include <zir/core/memory/ZIRAlignedAllocator.h>
#include <zir/core/memory/ZIRMemory.h>
#include <zir/core/memory/ZIRMemoryPrivate.h>
#include <zir/core/memory/ZIRString.h>
#include <zir/core/utility/SharedPtr.h>

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <new>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

using namespace ZIR;

namespace {

// Turns a refused installation into the text of the failed condition, so a test can tell which
// check fired. A function pointer parameter admits only lambdas without captures. Exceptions of
// other types pass through and fail the test.
std::string installerFailure(void (*install)()) {
    try {
        install();
    } catch (const InternalException& e) {
        return e.message();
    }
    return "no exception";
}

// Returning null is harmless here, because this hook is only offered to an installer that refuses
// it and never serves a request.
void* otherAllocate(std::size_t, MemoryType, const char*, int) {
    return nullptr;
}
void otherDeallocate(void*, MemoryType, const char*, int) {}
void* execAllocate(std::size_t, const char*, int) {
    return nullptr;
}
void execDeallocate(void*, const char*, int) {}
bool checkNothing(const void*, std::size_t) {
    return false;
}

// A hook's signature has no room for caller context, so the type it received is passed to the test
// through this global.
MemoryType lastType;
// Has to return real memory, since a null result from the hook is turned into std::bad_alloc.
void* typeRecordingAllocate(std::size_t size, MemoryType type, const char*, int) {
    lastType = type;
    return ::operator new(size);
}
void plainDeallocate(void* p, MemoryType, const char*, int) {
    ::operator delete(p);
}

} // namespace

TEST(MemoryHooks, InstallersRefuseASecondPairAndAnInitializedLibrary) {
    setAllocationDeallocationFunction(nullptr, nullptr); // installs nothing
    EXPECT_EQ(ZIR_private::allocationFunction, nullptr);
    ZIRTest::installCountingHooks();
    EXPECT_EQ(installerFailure([] { setAllocationDeallocationFunction(&otherAllocate, &otherDeallocate); }),
              "ZIR_private::allocationFunction == NULL");
    EXPECT_EQ(ZIR_private::allocationFunction, &ZIRTest::countingAllocate);

    // Half a pair is accepted. The allocation hook alone is then enough to refuse the next call,
    // even though that call offers only a deallocation hook.
    setExecutableAllocationDeallocationFunction(&execAllocate, nullptr);
    EXPECT_EQ(installerFailure([] { setExecutableAllocationDeallocationFunction(nullptr, &execDeallocate); }),
              "ZIR_private::executableAllocationFunction == NULL");

    Core::Library::initialize();
    // No check function is installed yet, so only the initialized state can cause this refusal.
    EXPECT_EQ(installerFailure([] { setMemoryCheckFunction(&checkNothing); }),
              "!Core::Library::isInitialized()");
    EXPECT_EQ(ZIR_private::memoryCheckFunction, nullptr);
    Core::Library::terminate();

    setMemoryCheckFunction(&checkNothing); // allowed again after terminate
    // With no hook the same arguments give true, so false shows that the installed function was
    // asked.
    EXPECT_FALSE(ZIR_private::checkMemoryLegal(nullptr, 0));
    EXPECT_EQ(installerFailure([] { setMemoryCheckFunction(&checkNothing); }),
              "ZIR_private::memoryCheckFunction == NULL");
}

TEST(MemoryHooks, DeallocationHookAloneFailsOnTheSecondTest) {
    // Leaves the allocation pointer null, so the next call passes the first condition and reaches
    // the one on the deallocation pointer.
    setAllocationDeallocationFunction(nullptr, &plainDeallocate);
    EXPECT_EQ(installerFailure([] { setAllocationDeallocationFunction(nullptr, &plainDeallocate); }),
              "ZIR_private::deallocationFunction == NULL");
}

TEST(MemoryHooks, TypeValueReachesTheHookUnchanged) {
    setAllocationDeallocationFunction(&typeRecordingAllocate, &plainDeallocate);
    void* p = ::operator new(16, MemoryType(7), __FILE__, __LINE__);
    EXPECT_EQ(static_cast<int>(lastType), 7);
    ::operator delete(p, MemoryType(7), __FILE__, __LINE__);
}

TEST(MemoryHooks, DefaultPathsWithoutHooks) {
    EXPECT_TRUE(ZIR_private::checkMemoryLegal(nullptr, 0));
    // One MemoryType does not span 1 GiB, so true here means the default accepts the range without
    // examining it.
    EXPECT_TRUE(ZIR_private::checkMemoryLegal(&lastType, 1u << 30));

    for (MemoryType type : {eMemoryTypeObject, eMemoryTypeArray, MemoryType(7)}) {
        void* p = ::operator new(64, type, __FILE__, __LINE__);
        std::memset(p, 0xab, 64);
        ::operator delete(p, type, __FILE__, __LINE__);
    }

    // Executable memory really runs: a function that returns 42.
    void* code = ZIR_private::executableNew(4096 * 3 + 1, __FILE__, __LINE__);
    ASSERT_NE(code, nullptr);
    // The request is 12289 bytes, one past three blocks of 4096, so alignment must hold for a size
    // that is not a multiple of it.
    EXPECT_TRUE(isAligned(code, 4096));
#ifdef ZIR_TEST_MACHINE_CODE
    EXPECT_EQ(ZIRTest::runReturnFortyTwo(code), 42);
#endif
    ZIR_private::executableDelete(code, __FILE__, __LINE__);
    ZIR_private::executableDelete(nullptr, __FILE__, __LINE__);
    // The largest size_t value. Rounding it up to a multiple of 4096 would wrap to 0, yet the
    // result must be null, and here it is returned rather than thrown.
    EXPECT_EQ(ZIR_private::executableNew(static_cast<std::size_t>(-1), __FILE__, __LINE__), nullptr);
}

namespace {
void* nullAllocate(std::size_t, MemoryType, const char*, int) {
    return nullptr;
}
} // namespace

TEST(MemoryHooks, NullFromTheHookIsReportedAsBadAlloc) {
    setAllocationDeallocationFunction(&nullAllocate, &plainDeallocate);
    EXPECT_THROW(::operator new(8, eMemoryTypeObject, __FILE__, __LINE__), std::bad_alloc);
    EXPECT_THROW(ZIRAllocator<int>().allocate(3), std::bad_alloc);
    EXPECT_THROW(ZIR_private::newAlignedMemory(eMemoryTypeObject, 8, 16), std::bad_alloc);
    const ExceptionBase e; // its what-text needs no block
    // The clone is where a block is first needed, so the hook's null surfaces here.
    EXPECT_THROW(e.clone(), std::bad_alloc);
}

// Everything the library allocates while it initializes, throws, clones, builds strings and
// containers (on both allocators) and terminates reaches the hooks as an object request (an array
// one for the aligned block asked for as an array), with a project-relative file and a positive
// line, and comes back.
TEST(MemoryHooks, EveryBlockReachesTheHooksAndComesBack) {
    ZIRTest::installCountingHooks();
    ZIRTest::Counters& c = ZIRTest::counters();
    // Recording starts before initialize so that the log manager's block is logged, and stops
    // after terminate so that its release is too.
    c.startRecording();

    Core::Library::initialize();
    try {
        // A second initialize throws. Cloning through the base reference still makes an
        // InternalException, which accounts for the one block charged to that class's source file.
        Core::Library::initialize();
    } catch (const ExceptionBase& e) {
        ExceptionBase* copy = e.clone();
        ZIR_DELETE(copy);
    }
    SharedException shared(boost::shared_ptr<std::exception>(new std::runtime_error("wrapped")));
    ExceptionBase* sharedCopy = shared.clone();
    ZIR_DELETE(sharedCopy);
    {
        // 100 characters do not fit a string's internal buffer, so the text needs a heap block.
        const String text(100, 'x');
        StringVector strings(convertString(std::vector<std::string>{"one", "two", std::string(40, 'y')}));
        std::map<int, String, std::less<int>, ZIRAllocator<std::pair<const int, String>>> table;
        table[1] = text;
        // Three routes at once: ZIR_NEW for the String object, charged to this test file, and
        // ZIRAllocator for both its text and the pointer's control block.
        boost::shared_ptr<String> sharedString(ZIR_NEW String(text), ZIRDeleter<String>(),
                                               ZIRAllocator<String>());
        void* aligned = ZIR_private::newAlignedMemory(eMemoryTypeArray, 100, 64);
        ZIR_private::deleteAlignedMemory(eMemoryTypeArray, aligned);
        const std::vector<float4, ZIRAlignedAllocator<float4, 16>> run(40);
    }
    Core::Library::terminate();
    c.stopRecording();

    EXPECT_EQ(c.outstanding(), 0);
    EXPECT_TRUE(c.live.empty());

    std::map<std::string, int> byFile;
    int arrays = 0;
    for (const ZIRTest::Request& r : c.allocLog) {
        ++byFile[r.file];
        EXPECT_GT(r.line, 0) << r.file;
        if (r.type == eMemoryTypeArray) {
            ++arrays;
            EXPECT_EQ(r.file, "src/core/memory/ZIRMemoryPrivate.cpp");
            // For 100 bytes aligned to 64 the hook sees 100 + 64 + 8 = 172 bytes.
            EXPECT_EQ(r.size, 100u + 64 + 8);
        } else {
            EXPECT_EQ(r.type, eMemoryTypeObject) << r.file;
        }
    }
    EXPECT_EQ(arrays, 1);
    EXPECT_EQ(byFile["src/core/logging/LogManager.cpp"], 1);
    EXPECT_EQ(byFile["src/core/exceptions/InternalException.cpp"], 1);
    EXPECT_EQ(byFile["src/core/exceptions/SharedException.cpp"], 1);
    EXPECT_EQ(byFile["src/core/memory/ZIRMemoryPrivate.cpp"], 2); // the block and the aligned vector
    EXPECT_EQ(byFile["tests/memory/ZIRMemoryTest.cpp"], 1);
    // A lower bound, because the number of temporary and bookkeeping blocks depends on the
    // standard library in use.
    EXPECT_GE(byFile["include/zir/core/memory/ZIRAllocator.h"], 6);
    for (const auto& entry : byFile)
        EXPECT_TRUE(entry.first.rfind("src/", 0) == 0 || entry.first.rfind("include/", 0) == 0 ||
                    entry.first.rfind("tests/", 0) == 0)
            << "not relative to the project: " << entry.first;

    // Container blocks name the allocator header with one line for allocation and one for release.
    std::set<int> allocLines, freeLines;
    for (const ZIRTest::Request& r : c.allocLog)
        if (r.file == "include/zir/core/memory/ZIRAllocator.h")
            allocLines.insert(r.line);
    for (const ZIRTest::Request& r : c.freeLog)
        if (r.file == "include/zir/core/memory/ZIRAllocator.h")
            freeLines.insert(r.line);
    EXPECT_EQ(allocLines.size(), 1u);
    EXPECT_EQ(freeLines.size(), 1u);
    EXPECT_NE(*allocLines.begin(), *freeLines.begin());
}

TEST(MemoryHooks, FailedInitializeLeavesTheLibraryNotInitialized) {
    ZIRTest::installCountingHooks();
    ZIRTest::counters().failAllocation(1);
    EXPECT_THROW(Core::Library::initialize(), std::bad_alloc);
    EXPECT_FALSE(Core::Library::isInitialized());
    EXPECT_EQ(ZIRTest::counters().outstanding(), 0);
    // Succeeds without disarming the injected failure, since only the first allocation was set to
    // fail.
    Core::Library::initialize();
    Core::Library::terminate();
}

namespace {
struct ThrowsOnConstruction {
    ThrowsOnConstruction() { throw std::runtime_error("constructor"); }
};
struct First {
    virtual ~First() = default;
    long a = 1;
};
struct Second {
    virtual ~Second() = default;
    long b = 2;
};
// Second follows First in the object, so a Second pointer does not point to the start of the
// block, for example 16 bytes in on common 64-bit platforms.
struct Both : First, Second {};
} // namespace

TEST(MemoryHooks, ObjectAllocationPairsUpEvenWhenAConstructorThrows) {
    ZIRTest::installCountingHooks();
    ZIRTest::Counters& c = ZIRTest::counters();
    c.startRecording();
    // When a constructor throws, the language calls the operator delete whose parameters match the
    // operator new used. Without that overload the block would leak.
    EXPECT_THROW(ZIR_NEW ThrowsOnConstruction(), std::runtime_error);
    // Fatal on mismatch, because the next lines index the first log entry.
    ASSERT_EQ(c.freeLog.size(), 1u);
    EXPECT_EQ(c.freeLog[0].block, c.allocLog[0].block);
    EXPECT_EQ(c.freeLog[0].type, eMemoryTypeObject);

    // Released through a base that does not start the object: the whole block comes back.
    Second* second = ZIR_NEW Both();
    EXPECT_NE(static_cast<void*>(second), c.allocLog.back().block);
    // The hook must receive the address it handed out, so the release has to get from the Second
    // part back to the start of the whole object.
    ZIR_DELETE(second);
    EXPECT_EQ(c.freeLog.back().block, c.allocLog.back().block);
    Second* none = nullptr;
    ZIR_DELETE(none);
    EXPECT_EQ(c.outstanding(), 0);
}
