#!/usr/bin/env bash
# consumer: add_subdirectory of this tree, then installed with its program
source "$(dirname "$0")/common.sh"
# No build type: the library builds unoptimised here, warnings as errors.
cmake -S examples/consumers/add-subdirectory -B build/ci-add-subdirectory -G Ninja -DZIRCORE_SOURCE_TREE="$PWD" \
  -DZIR_WERROR=ON >/dev/null
only_the_library build/ci-add-subdirectory
cmake --build build/ci-add-subdirectory
build/ci-add-subdirectory/tile-cache
contraction_flags build/ci-add-subdirectory
# Installed, then moved: the program starts from its own tree, with no library path of the
# environment, takes the library beside it, and the tree holds no headers or package files.
app=$(mktemp -d)
cmake --install build/ci-add-subdirectory --prefix "$app/staged" >/dev/null
mv "$app/staged" "$app/moved"
env -u LD_LIBRARY_PATH "$app/moved/bin/tile-cache"
env -u LD_LIBRARY_PATH LD_TRACE_LOADED_OBJECTS=1 "$app/moved/bin/tile-cache" |
  grep -F "libzircore.so.0.2 => $app/moved/bin/../lib/libzircore.so.0.2"
expect "headers and package files installed with the application" \
  "$(find "$app/moved" -path '*/include/*' -o -name '*.pc' -o -name 'ZIRCoreConfig.cmake' | wc -l)" "0"
rm -rf "$app"
