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
app=$(mktemp -d)
cmake --install build/ci-add-subdirectory --prefix "$app" >/dev/null
"$app/bin/tile-cache"
rm -rf "$app"
