// Core::Library: initialization and termination, which create and destroy the log manager.

#include <zir/core/CoreLibrary.h>

#include <zir/core/exceptions/Assert.h>
#include <zir/core/logging/LogManager.h>

namespace ZIR {
namespace Core {

bool Library::bInitialized_ = false;
bool Library::bInterpretedIntrinsicsRegistered_ = false;
bool Library::bNativeIntrinsicsRegistered_ = false;

void Library::initialize() {
    ZIR_ASSERT(!bInitialized_);
    bInitialized_ = true;
    try {
        Logging::LogManager::initialize();
    } catch (...) {
        // Without a log manager the library is not initialized, so it can be initialized again.
        bInitialized_ = false;
        throw;
    }
}

void Library::terminate() {
    ZIR_ASSERT(bInitialized_);
    Logging::LogManager::terminate();
    bInitialized_ = false;
}

bool Library::isInitialized() {
    return bInitialized_;
}

AutoInitializer::AutoInitializer() : bOwnsInitialization_(true) {
    Library::initialize();
}

AutoInitializer::~AutoInitializer() {
    if (!bOwnsInitialization_)
        return;
    // A destructor is noexcept by default, so an exception escaping here would end the process.
    try {
        Library::terminate();
    } catch (...) {
    }
}

void AutoInitializer::release() {
    bOwnsInitialization_ = false;
}

} // namespace Core

void ZIR_Audit_NOP_DO_NOT_CALL() {}

} // namespace ZIR
