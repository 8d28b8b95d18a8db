// A client that consumes ZIR Core through pkg-config with one compiler line. The standard is the
// client's to choose (C++17 or later); the run path lets the program find libzircore.so outside
// the system's library directories:
//   g++ -std=c++20 hello.cpp $(pkg-config --cflags --libs zircore)
//       -Wl,-rpath,$(pkg-config --variable=libdir zircore) -o hello
// (one line).
#include <zir/core/ZIRCore.h>

#include <iostream>

int main() {
    ZIR::Core::AutoInitializer library;
    const ZIR::String greeting("hello from ZIR Core");
    std::cout << ZIR::convertString(greeting) << " (initialized: " << std::boolalpha
              << ZIR::Core::Library::isInitialized() << ", built as C++ " << __cplusplus << ")\n";
    return 0;
}
