#!/usr/bin/env bash
# Sets up, builds and installs ZIR Core into build/install, then builds the demo in examples/
# against the installed package and runs it, with one line per stage:
#   dependencies, configure, build, install into build/install, demo build, run.
# What each stage prints goes to build/logs/run-demo-<stage>.log, and is shown when it fails.
# The demo runs in the directory this script was started from, so a relative ZIRDEMO_LOG
# (ZIRDEMO_LOG=demo.log) names a file there. Arguments are passed on to the demo.
set -euo pipefail
here=$PWD
cd "$(dirname "$0")/.."
root=$PWD
logs=build/logs
mkdir -p "$logs"

stage_label=run-demo stage_total=6 stage_logs=$logs/run-demo-
source scripts/stages.sh

stage dependencies "dependencies: Debian packages (scripts/install-deps.sh)" scripts/install-deps.sh
stage configure "configure: cmake --preset release, in build/release" \
  cmake --preset release -DZIR_BUILD_TESTS=OFF
stage build "build: cmake --build --preset release" cmake --build --preset release
stage install "install into build/install: cmake --install build/release" cmake --install build/release
pc=$(find build/install -name zircore.pc -path '*/pkgconfig/*' | head -n 1)
echo "run-demo:       the package is in $root/build/install:"
echo "run-demo:         CMake:      -DCMAKE_PREFIX_PATH=$root/build/install"
echo "run-demo:         pkg-config: PKG_CONFIG_PATH=$root/${pc%/zircore.pc}"
demo_build() {
  cmake -S examples -B build/examples -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_PREFIX_PATH="$root/build/install" && cmake --build build/examples
}
stage demo "demo build: examples/ against build/install, in build/examples" demo_build
stage_shown "run: build/examples/zircore-demo${*:+ $*}, in $here"
echo
cd "$here"
exec "$root/build/examples/zircore-demo" "$@"
