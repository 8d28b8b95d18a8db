#!/usr/bin/env bash
# Checks that every tracked C++ source (*.h, *.cpp, *.inc) of a tree is formatted as .clang-format
# says; lists the files that are not and exits 1.
#   scripts/format.sh [--fix] [TREE]   TREE defaults to this project's root; --fix rewrites the
#                                      files in place instead
set -euo pipefail
fix=false
tree="$(dirname "$0")/.."
for arg in "$@"; do
  case "$arg" in
    --fix) fix=true ;;
    -*) echo "usage: $0 [--fix] [TREE]" >&2; exit 2 ;;
    *) tree=$arg ;;
  esac
done
cd "$tree"

if $fix; then
  git ls-files -z '*.h' '*.cpp' '*.inc' | xargs -0 -r -P "$(nproc)" -n 16 clang-format -i
  exit 0
fi
# clang-format reports each file it would change on standard error; one name per line here.
unformatted=$(git ls-files -z '*.h' '*.cpp' '*.inc' |
  xargs -0 -r -P "$(nproc)" -I{} sh -c 'clang-format --dry-run -Werror "$1" >/dev/null 2>&1 || echo "$1"' _ {} |
  sort)
if [ -n "$unformatted" ]; then
  echo "not formatted (scripts/format.sh --fix rewrites them):" >&2
  echo "$unformatted" >&2
  exit 1
fi
echo "clang-format: $(git ls-files '*.h' '*.cpp' '*.inc' | wc -l) sources formatted"
