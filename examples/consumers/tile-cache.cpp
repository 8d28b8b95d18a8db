// An outside project's program, built by each of the consumers beside it (find_package,
// add_subdirectory, FetchContent): a cache of image tiles keyed by their rectangle.
#include <zir/core/ZIRCore.h>

#include <iostream>
#include <unordered_map>

int main() {
    ZIR::Core::AutoInitializer library;
    std::unordered_map<ZIR::IntegerRect, ZIR::String> tiles; // std::hash from <zir/core/Hash.h>
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) {
            const ZIR::IntegerRect tile(ZIR::int2(x * 256, y * 256), ZIR::size2(256, 256));
            tiles.emplace(tile, tile.toString());
        }
    const ZIR::IntegerRect wanted(ZIR::int2(256, 0), ZIR::size2(256, 256));
    const bool found = tiles.count(wanted) == 1;
    std::cout << "tile-cache: " << tiles.size() << " tiles, " << wanted << (found ? " found" : " MISSING")
              << ", built as C++ " << __cplusplus << "\n";
    return found ? 0 : 1;
}
