#!/usr/bin/env bash
# Sets up, builds and installs ZIR Core into build/install, then builds the demo in examples/
# against the installed package and runs it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset release -DZIR_BUILD_TESTS=OFF >/dev/null
cmake --build --preset release
cmake --install build/release >/dev/null
cmake -S examples -B build/examples -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_PREFIX_PATH="$PWD/build/install" >/dev/null
cmake --build build/examples
exec build/examples/zircore-demo "$@"
