#!/usr/bin/env bash
# Runs clang-tidy (.clang-tidy) over the library's sources of a tree and the headers they include,
# as this system builds them; prints what it finds and exits 1 when anything is found.
#   scripts/tidy.sh [TREE]   TREE defaults to this project's root; the compile commands come from
#                            a clang configuration in TREE/build/ci-tidy
set -euo pipefail
case "$#:${1:-}" in
  0: | 1:[!-]*) ;;
  *) echo "usage: $0 [TREE]" >&2; exit 2 ;;
esac
cd "${1:-$(dirname "$0")/..}"
build=build/ci-tidy

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DZIR_BUILD_TESTS=OFF >/dev/null
# The sources this configuration compiles (the other platform's files are not among them).
sed -n 's|^ *"file": "\(.*/src/core/.*\.cpp\)".*|\1|p' "$build/compile_commands.json" >"$build/sources"
if ! xargs -P "$(nproc)" -n 1 clang-tidy -p "$build" --quiet <"$build/sources" >"$build/log" 2>&1; then
  grep -v "warnings generated" "$build/log" >&2
  exit 1
fi
echo "clang-tidy: $(wc -l <"$build/sources") sources clean"
