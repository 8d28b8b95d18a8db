#!/usr/bin/env bash
# clang build: warnings as errors, whole suite
source "$(dirname "$0")/common.sh"
cmake -S . -B build/ci-clang -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=clang++ -DZIR_WERROR=ON >/dev/null
cmake --build build/ci-clang
ctest --test-dir build/ci-clang -j8 --output-on-failure
