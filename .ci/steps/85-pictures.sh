#!/usr/bin/env bash
# pictures of the region algebra: docs/images is what the library draws
source "$(dirname "$0")/common.sh"
moved_install_tree
configure_examples
pictures=$(mktemp -d)
cmake --build build/ci-examples --target zircore-pictures >/dev/null
build/ci-examples/zircore-pictures "$pictures" >/dev/null
if ! diff -r docs/images "$pictures"; then
  echo "docs/images differs from what zircore-pictures draws: run it into docs/images and commit the pictures" >&2
  exit 1
fi
rm -rf "$pictures"
