#!/usr/bin/env bash
# install tree: the CMake package and pkg-config files, also after moving the tree
source "$(dirname "$0")/common.sh"
# pkg-config: no -std (the consumer chooses C++17 or later), each directory once, plain paths.
installed=$PWD/build/ci-installed
install_into "$installed"
test -f "$installed/lib/cmake/ZIRCore/ZIRCoreConfig.cmake"
expect "pkg-config --cflags --libs zircore" \
  "$(PKG_CONFIG_PATH="$installed/lib/pkgconfig" pkg-config --cflags --libs zircore | sed 's/ *$//')" \
  "-I$installed/include -ffp-contract=off -L$installed/lib -lzircore"
expect "pkg-config --cflags zircore-fp-contract" \
  "$(PKG_CONFIG_PATH="$installed/lib/pkgconfig" pkg-config --cflags zircore-fp-contract | sed 's/ *$//')" \
  "-I$installed/include"
# Moved elsewhere, the tree is found by pkg-config --define-prefix and by find_package: the
# consumer steps use the moved copy, and the original is gone.
move_tree "$installed"
expect "after the move, pkg-config --define-prefix --cflags --libs zircore" \
  "$(pc --cflags --libs zircore | sed 's/ *$//')" "-I$prefix/include -ffp-contract=off -L$prefix/lib -lzircore"
