// A client that consumes ZIR Core through pkg-config with one compiler line (the run path lets it
// find libzircore.so outside the system's library directories):
//   g++ hello.cpp $(pkg-config --cflags --libs zircore) \
//       -Wl,-rpath,$(pkg-config --variable=libdir zircore) -o hello
#include <zir/core/ZIRCore.h>

#include <iostream>

int main() {
    ZIR::Core::AutoInitializer library;
    const ZIR::String greeting("hello from ZIR Core");
    std::cout << ZIR::convertString(greeting) << " (initialized: " << std::boolalpha
              << ZIR::Core::Library::isInitialized() << ")\n";
    return 0;
}
