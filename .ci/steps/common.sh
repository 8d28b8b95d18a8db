# Sourced by every step of .ci/steps: strict mode, the project root as working directory, CI=true,
# and what several steps share (the release build, the moved install tree, the checks of a
# consumer build). A step that needs the release build or the install tree makes it itself here,
# so that each step also runs alone: bash .ci/steps/NN-name.sh
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
export CI=true
mkdir -p build

# expect <what> <actual> <expected>: prints the value, or fails with both.
expect() {
  if [ "$2" != "$3" ]; then echo "$1: \"$2\", expected \"$3\"" >&2; exit 1; fi
  echo "$1: $2"
}

# The release build with the suite, as the README's test command makes it (configured the same way
# when it is missing, brought up to date otherwise).
release_build() {
  if [ ! -f build/release/CMakeCache.txt ]; then
    cmake --preset release -DZIR_BUILD_TESTS=ON -DZIR_WERROR=ON >/dev/null
  fi
  cmake --build --preset release
}

# The install tree that the consumers use: the release build installed elsewhere, then moved to
# build/ci-prefix (the original is gone), so that every consumer shows that a moved tree is found.
# Made afresh each time (installing takes a second): it never lags behind the sources.
prefix=$PWD/build/ci-prefix
# install_into <dir>: the release build installed under dir, which starts empty
install_into() {
  release_build
  rm -rf "$1"
  cmake --install build/release --prefix "$1" >/dev/null
}
# move_tree <from>: the tree at from becomes $prefix, the one pkg-config looks in from now on
move_tree() {
  rm -rf "$prefix"
  mkdir -p "$prefix"
  cp -a "$1/." "$prefix/"
  rm -rf "$1"
  export PKG_CONFIG_PATH="$prefix/lib/pkgconfig"
}
moved_install_tree() {
  local installed
  installed=$(mktemp -d)
  install_into "$installed"
  move_tree "$installed"
}
# pkg-config as a moved tree needs it: the prefix taken from where the .pc file is.
pc() { pkg-config --define-prefix "$@"; }

# The examples (the demo, the pictures) built against the moved install tree.
configure_examples() {
  cmake -S examples -B build/ci-examples -G Ninja -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
}

# contraction_flags <build dir>: the program on ZIR::core gets -ffp-contract=off, the one on
# ZIR::core_fp_contract does not; both run
contraction_flags() {
  expect "$1: compile lines of tile-cache with -ffp-contract=off" \
    "$(ninja -C "$1" -t commands tile-cache | grep -e ' -c .*tile-cache\.cpp' | grep -c -e '-ffp-contract=off' || true)" "1"
  expect "$1: compile lines of tile-cache-fp-contract with -ffp-contract=off" \
    "$(ninja -C "$1" -t commands tile-cache-fp-contract | grep -e ' -c .*tile-cache\.cpp' | grep -c -e '-ffp-contract=off' || true)" "0"
  "$1/tile-cache-fp-contract"
}

# only_the_library <build dir>: a subproject build holds no target of the tests, benchmarks or fuzzers
only_the_library() {
  if ninja -C "$1" -t targets all | grep -E '^(zir_test|zir_bench|fuzz_)[a-z0-9_]*:'; then
    echo "$1: the subproject built more than the library (above)" >&2
    exit 1
  fi
}
