// ZIR Core demo: a small framework client. The host routes every allocation of the library
// through its own allocator, initializes the library for the lifetime of one object, takes a tour
// of the subsystems and checks at the end that every block came back.

#include "HostMemory.h"
#include "LogLocation.h"
#include "Sections.h"

#include <zir/core/CoreLibrary.h>

#include <iostream>

int main() {
    std::cout << "ZIR Core demo: a small framework client\n\n"
              << "== Lifecycle: hooks first, then one initialization ==\n";
    demo::installHostAllocator();
    std::cout << "host allocator installed, library initialized: " << std::boolalpha
              << ZIR::Core::Library::isInitialized() << "\n";
    {
        ZIR::Core::AutoInitializer library;
        std::cout << "Core::AutoInitializer made, library initialized: " << std::boolalpha
                  << ZIR::Core::Library::isInitialized() << "\n\n";
        runVectorSection();
        runHalfSection();
        runRegionSection();
        runLoggingSection();
        runErrorSection();
    }
    std::cout << "== Lifecycle: the AutoInitializer has ended ==\n"
              << "library initialized: " << std::boolalpha << ZIR::Core::Library::isInitialized() << "\n\n";
    demo::printLogLocation();

    const demo::MemoryReport report = demo::hostMemoryReport();
    std::cout << "== Host memory: every block the library asked for ==\n"
              << "blocks allocated: " << report.allocations << ", released: " << report.deallocations
              << ", peak bytes in use: " << report.peakBytes << "\n"
              << (report.outstanding == 0 ? "every block came back\n" : "BLOCKS OUTSTANDING\n");
    return report.outstanding == 0 ? 0 : 1;
}
