/*
 * Drives the library through initialize and terminate and checks what each step leaves behind: the
 * initialized flag, the log manager, the duty held by a scoped initializer, and settings that
 * outlast a cycle. All of this state is static and shared by the tests of one process, so each
 * test that initializes also ends terminated; otherwise the next initialize would throw. Expected
 * failures are returned by value, so their texts can be examined after the throw.
 */
#include <zir/core/CoreLibrary.h>
#include <zir/core/SystemUtilities.h>
#include <zir/core/exceptions/InternalException.h>
#include <zir/core/logging/LogManager.h>

#include <gtest/gtest.h>

#include <sstream>
#include <string>

using ZIR::Core::AutoInitializer;
using ZIR::Core::Library;

namespace {

// Takes a plain function pointer, which fits static members such as Library::initialize. If
// nothing is thrown, the test is marked failed and a default exception lets the caller's
// comparisons continue; exceptions of other types pass through.
ZIR::InternalException failureOf(void (*operation)()) {
    try {
        operation();
    } catch (const ZIR::InternalException& e) {
        return e;
    }
    ADD_FAILURE() << "no InternalException";
    return ZIR::InternalException();
}

} // namespace

TEST(Lifecycle, StatesFollowInitializeAndTerminate) {
    EXPECT_FALSE(Library::isInitialized());
    for (int cycle = 0; cycle < 3; ++cycle) {
        Library::initialize();
        EXPECT_TRUE(Library::isInitialized());
        EXPECT_NO_THROW(ZIR::Logging::LogManager::instance());
        Library::terminate();
        EXPECT_FALSE(Library::isInitialized());
        EXPECT_THROW(ZIR::Logging::LogManager::instance(), ZIR::InternalException);
    }
}

TEST(Lifecycle, SecondInitializeFailsAndKeepsTheManager) {
    Library::initialize();
    // The address is kept to tell the surviving manager from a replacement made by the failed
    // call.
    ZIR::Logging::LogManager* manager = &ZIR::Logging::LogManager::instance();
    const ZIR::InternalException e = failureOf(&Library::initialize);
    EXPECT_STREQ(e.message(), "!bInitialized_");
    EXPECT_STREQ(e.file(), "src/core/CoreLibrary.cpp");
    std::ostringstream printed;
    printed << e;
    // The line number comes from the exception itself, so the expected text does not depend on
    // where the check stands in the source.
    EXPECT_EQ(printed.str(), "ZIR Internal exception src/core/CoreLibrary.cpp:" + std::to_string(e.line()) +
                                 " (!bInitialized_)");
    EXPECT_TRUE(Library::isInitialized());
    EXPECT_EQ(&ZIR::Logging::LogManager::instance(), manager);
    Library::terminate();
}

TEST(Lifecycle, TerminateWithoutInitializeFails) {
    const ZIR::InternalException e = failureOf(&Library::terminate);
    EXPECT_STREQ(e.what(), "ZIR Internal exception");
    EXPECT_STREQ(e.message(), "bInitialized_");
    EXPECT_FALSE(Library::isInitialized());
}

TEST(Lifecycle, AutoInitializerOwnsOneCycle) {
    {
        AutoInitializer init;
        EXPECT_TRUE(Library::isInitialized());
        // The constructor throws, so no second object exists and no second destructor runs.
        EXPECT_THROW(AutoInitializer second, ZIR::InternalException);
        EXPECT_TRUE(Library::isInitialized()); // the failed second one undid nothing
    }
    EXPECT_FALSE(Library::isInitialized());
}

TEST(Lifecycle, ReleasedAutoInitializerLeavesTheLibraryInitialized) {
    {
        AutoInitializer init;
        init.release();
        // Releasing twice must act like releasing once. The destructor then leaves the library
        // running, which is why the test terminates it by hand.
        init.release();
    }
    EXPECT_TRUE(Library::isInitialized());
    Library::terminate();
}

TEST(Lifecycle, AutoInitializerSwallowsTheFailureOfAnEarlierTerminate) {
    {
        AutoInitializer init;
        Library::terminate();
    }
    EXPECT_FALSE(Library::isInitialized());
}

TEST(Lifecycle, IntrinsicMarksAreLeftToTheFramework) {
    EXPECT_FALSE(Library::interpretedIntrinsicsRegistered());
    EXPECT_FALSE(Library::nativeIntrinsicsRegistered());
    // The accessor returns a reference, so this writes the mark itself. With one mark true and one
    // false, a cycle that cleared or set both would be noticed.
    Library::nativeIntrinsicsRegistered() = true;
    Library::initialize();
    Library::terminate();
    EXPECT_FALSE(Library::interpretedIntrinsicsRegistered());
    EXPECT_TRUE(Library::nativeIntrinsicsRegistered());
}

// The address lookup belongs to the host, not to one initialization of the library.
TEST(LogManagerLifecycle, TerminateLeavesTheKOBHook) {
    auto proc = [](const char*, const char*, const char*) -> void* { return nullptr; };
    ZIR::SetKOBGetAddressProc(proc);
    Library::initialize();
    Library::terminate();
    EXPECT_EQ(ZIR::GetKOBGetAddressProc(), proc);
}
