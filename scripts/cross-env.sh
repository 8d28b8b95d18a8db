# Sourced by scripts/install-deps.sh and scripts/cross-test.sh: what a cross-built target needs
# beside the cross compiler, made once per target under build/cross/<target>/ of the tree:
#   gtest-prefix/   GoogleTest built for the target from Debian's googletest sources
#   boost-include/  a folder holding only a link to the host's Boost headers, so that the target's
#                   include path gets Boost and nothing else of the host's /usr/include
# Targets: arm64 (aarch64-linux-gnu, run under qemu-aarch64) and windows (x86_64-w64-mingw32, run
# under Wine).

ZIR_SOURCE_DIR=${ZIR_SOURCE_DIR:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
ZIR_GTEST_SOURCES=${ZIR_GTEST_SOURCES:-/usr/src/googletest}
ZIR_CROSS_TARGETS=(arm64 windows)

# zir_cross_toolchain <target>: the CMake toolchain file of the target.
zir_cross_toolchain() {
  case "$1" in
    arm64) echo "$ZIR_SOURCE_DIR/cmake/toolchains/aarch64-linux-gnu.cmake" ;;
    windows) echo "$ZIR_SOURCE_DIR/cmake/toolchains/x86_64-w64-mingw32.cmake" ;;
    *) echo "unknown target '$1' (arm64 or windows)" >&2; return 2 ;;
  esac
}

# zir_cross_dir <target>: the folder of the target's builds and of what they need.
zir_cross_dir() { echo "$ZIR_SOURCE_DIR/build/cross/$1"; }

# zir_cross_boost <target>: makes (once) and prints the target's Boost include folder.
zir_cross_boost() {
  local dir
  dir="$(zir_cross_dir "$1")/boost-include"
  if [ ! -e "$dir/boost/version.hpp" ]; then
    mkdir -p "$dir"
    ln -sfn /usr/include/boost "$dir/boost"
  fi
  echo "$dir"
}

# zir_cross_gtest <target>: builds and installs GoogleTest (and GoogleMock) for the target into
# build/cross/<target>/gtest-prefix, unless it is there already; prints the prefix.
zir_cross_gtest() {
  local target=$1 toolchain dir prefix
  toolchain=$(zir_cross_toolchain "$target") || return
  dir=$(zir_cross_dir "$target")
  prefix="$dir/gtest-prefix"
  if [ -f "$prefix/.built" ] && [ "$prefix/.built" -nt "$toolchain" ]; then
    echo "$prefix"
    return
  fi
  if [ ! -f "$ZIR_GTEST_SOURCES/CMakeLists.txt" ]; then
    echo "GoogleTest sources not found in $ZIR_GTEST_SOURCES (Debian: googletest)" >&2
    return 1
  fi
  rm -rf "$dir/gtest-build" "$prefix"
  mkdir -p "$dir"
  cmake -S "$ZIR_GTEST_SOURCES" -B "$dir/gtest-build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -Dgtest_disable_pthreads=OFF >"$dir/gtest-build.log" 2>&1 &&
    cmake --build "$dir/gtest-build" >>"$dir/gtest-build.log" 2>&1 &&
    cmake --install "$dir/gtest-build" >>"$dir/gtest-build.log" 2>&1 || {
    echo "GoogleTest for $target failed to build; see $dir/gtest-build.log" >&2
    return 1
  }
  rm -rf "$dir/gtest-build"
  touch "$prefix/.built"
  echo "$prefix"
}
