#include "Sections.h"

#include <zir/core/CoreLibrary.h>
#include <zir/core/exceptions/Assert.h>
#include <zir/core/exceptions/ExceptionBase.h>
#include <zir/core/exceptions/ParameterException.h>
#include <zir/core/memory/ZIRMemory.h>

#include <iostream>

namespace {

int checkedWidth(int width) {
    if (width <= 0)
        throw ZIR::ParameterException(__FILE__, __LINE__, "width > 0");
    return width;
}

} // namespace

void runErrorSection() {
    std::cout << "== Errors ==\n";
    try {
        ZIR::Core::Library::initialize(); // already initialized by the demo: a failed assertion
    } catch (const ZIR::ExceptionBase& e) {
        std::cout << "initialize twice: " << e << "\n";
        ZIR::ExceptionBase* kept = e.clone(); // a polymorphic copy, owned by us
        std::cout << "kept a copy:      " << *kept << "\n";
        ZIR_DELETE(kept);
    }
    try {
        checkedWidth(-4);
    } catch (const ZIR::ExceptionBase& e) {
        std::cout << "bad argument:     " << e << "\n";
    }
    std::cout << "\n";
}
