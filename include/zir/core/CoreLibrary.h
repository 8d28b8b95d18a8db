#ifndef ZIR_CORE_CORELIBRARY_H
#define ZIR_CORE_CORELIBRARY_H

// The library's two states. After loading it is not initialized: hooks may be installed, and
// value types, geometry, strings and exceptions already work. initialize() marks it initialized
// and creates the log manager; terminate() destroys the log manager and clears the mark. The
// cycle may be repeated. Misuse (initialize twice, terminate without initialize) fails a
// ZIR_ASSERT and changes nothing. If the log manager cannot be created, initialize() clears the
// mark again before the exception leaves it. Both are called from one thread while no other thread
// uses the library.

#include <zir/core/ZIRCoreExport.h>

namespace ZIR {
namespace Core {

class ZIR_CORE_EXPORT Library {
public:
    Library() = delete;

    static void initialize();
    static void terminate();
    static bool isInitialized();

    // The framework's intrinsic-registration marks, false after loading. The framework sets and
    // reads them; no operation of this library does.
    static bool& interpretedIntrinsicsRegistered() { return bInterpretedIntrinsicsRegistered_; }
    static bool& nativeIntrinsicsRegistered() { return bNativeIntrinsicsRegistered_; }

private:
    static bool bInitialized_;
    // Set and read by the framework outside this library; no operation of the library touches them.
    static bool bInterpretedIntrinsicsRegistered_;
    static bool bNativeIntrinsicsRegistered_;
};

// Ties one initialization to the lifetime of an object: the constructor initializes (and throws if
// the library already is), the destructor terminates unless release() was called, and swallows
// every exception of that termination.
class ZIR_CORE_EXPORT AutoInitializer {
public:
    AutoInitializer();
    ~AutoInitializer();
    AutoInitializer(const AutoInitializer&) = delete;
    AutoInitializer& operator=(const AutoInitializer&) = delete;

    // The library stays initialized when this object ends. May be called any number of times.
    void release();

private:
    bool bOwnsInitialization_;
};

} // namespace Core

// Does nothing; exported for its symbol alone. Clients do not call it.
ZIR_CORE_EXPORT void ZIR_Audit_NOP_DO_NOT_CALL();

} // namespace ZIR

#endif
