#!/usr/bin/env bash
# consumers: the demo and find_package against the moved install tree
source "$(dirname "$0")/common.sh"
moved_install_tree
configure_examples
cmake --build build/ci-examples
build/ci-examples/zircore-demo >/dev/null
cmake -S examples/consumers/find-package -B build/ci-find-package -G Ninja -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build build/ci-find-package
build/ci-find-package/tile-cache
contraction_flags build/ci-find-package
