#!/usr/bin/env bash
# ZIR_INSTALL=OFF: no install rules, and the suite leaves out the programs built against the package
source "$(dirname "$0")/common.sh"
cmake -S . -B build/ci-no-install -G Ninja -DZIR_INSTALL=OFF -DZIR_BUILD_TESTS=ON >/dev/null
nothing=$(mktemp -d)
cmake --install build/ci-no-install --prefix "$nothing" >/dev/null
expect "files installed with ZIR_INSTALL=OFF" "$(find "$nothing" -mindepth 1 | wc -l)" "0"
expect "documentation tests with ZIR_INSTALL=OFF (the conventions check alone)" \
  "$(ctest --test-dir build/ci-no-install -N -L docs | sed -n 's/^Total Tests: //p')" "1"
rm -rf "$nothing"
