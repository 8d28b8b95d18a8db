/*
 * Triggers seven failures one after another and prints each on a labelled line. runErrorSection
 * passes every step to attempt, which calls it and catches what it throws by const reference, so
 * the object keeps its dynamic type when printed. A step that throws nothing prints nothing, and
 * an exception outside the ZIR::ExceptionBase hierarchy leaves the section.
 */
#include "Sections.h"

#include <zir/core/CoreLibrary.h>
#include <zir/core/exceptions/Assert.h>
#include <zir/core/exceptions/CPURuntimeException.h>
#include <zir/core/exceptions/ExceptionBase.h>
#include <zir/core/exceptions/ParameterException.h>
#include <zir/core/exceptions/ResourceException.h>
#include <zir/core/exceptions/SharedException.h>
#include <zir/core/memory/ZIRAllocator.h>
#include <zir/core/memory/ZIRMemory.h>
#include <zir/core/utility/SharedPtr.h>

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <iostream>
#include <stdexcept>

// Failures of a small image pipeline, each thrown as the framework would throw it and caught in one
// place as ZIR::ExceptionBase: operator<< prints each in the form of its own class.
namespace {

enum PipelineCondition : std::int32_t { eFilterKernelFailed = 3 };

int checkedWidth(int width) {
    if (width <= 0)
        throw ZIR::ParameterException(__FILE__, __LINE__, "width > 0");
    return width;
}

void resizeTile(int tile) {
    ZIR_ASSERT(tile >= 0 && tile < 16);
}

void takeTileFromPool() {
    throw ZIR::ResourceException(__FILE__, __LINE__, "no free tile in the pool");
}

void runFilterKernel() {
    throw ZIR::CPURuntimeException(ZIR::CPURuntimeException::ExceptionCondition(eFilterKernelFailed));
}

// A worker's standard exception, handed on under shared ownership.
void readFrame() {
    // The deleter matches the ZIR_NEW that made the object, and the allocator supplies the
    // shared_ptr's own bookkeeping block.
    boost::shared_ptr<std::exception> cause(ZIR_NEW std::runtime_error("frame 12: unexpected end of file"),
                                            ZIR::ZIRDeleter<std::exception>(),
                                            ZIR::ZIRAllocator<std::exception>());
    throw ZIR::SharedException(cause);
}

void initializeAgain() {
    ZIR::Core::Library::initialize();
}

void installHooksNow() {
    ZIR::setAllocationDeallocationFunction(nullptr, nullptr);
}

void attempt(const char* what, void (*step)()) {
    try {
        // Handlers are tried from top to bottom, so the two specific classes have to precede
        // ZIR::ExceptionBase, which would otherwise catch them and lose the extra details.
        step();
    } catch (const ZIR::CPURuntimeException& e) {
        std::cout << what << e << " [condition " << e.condition() << "]\n";
    } catch (const ZIR::SharedException& e) {
        // The wrapped exception is held as std::exception; the cast shows that its original type
        // survived the hand-over.
        const bool runtimeError = dynamic_cast<const std::runtime_error*>(e.get()) != nullptr;
        std::cout << what << e << (runtimeError ? " [wraps a std::runtime_error]" : "") << "\n";
    } catch (const ZIR::ExceptionBase& e) {
        ZIR::ExceptionBase* kept = e.clone(); // a polymorphic copy, ours to release
        std::cout << what << *kept << "\n";
        ZIR_DELETE(kept);
    }
}

void badWidth() {
    checkedWidth(-4);
}
void badTile() {
    // Tiles run from 0 to 15, so 16 is the first value to fail the assertion.
    resizeTile(16);
}

} // namespace

void runErrorSection() {
    std::cout << "== Errors: one hierarchy, caught as ZIR::ExceptionBase ==\n";
    attempt("bad argument:       ", &badWidth);
    attempt("failed assertion:   ", &badTile);
    // Fails only if the library is already initialized when this section runs.
    attempt("initialize twice:   ", &initializeAgain);
    attempt("hooks too late:     ", &installHooksNow);
    attempt("resource exhausted: ", &takeTileFromPool);
    attempt("kernel failed:      ", &runFilterKernel);
    attempt("worker failed:      ", &readFrame);
    std::cout << "\n";
}
