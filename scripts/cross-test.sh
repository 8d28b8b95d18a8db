#!/usr/bin/env bash
# Cross-builds ZIR Core for another platform, runs the whole test suite there through an emulator,
# installs the package and builds and runs two clients against the installed tree:
#   scripts/cross-test.sh arm64     64-bit ARM Linux: aarch64-linux-gnu-g++, run under qemu-aarch64
#   scripts/cross-test.sh windows   Windows x64: mingw-w64 (posix threads), run under Wine
# Stages: dependencies (scripts/install-deps.sh --cross), configure, build, test (ctest, every test
# inside the emulator; the exhaustive sweeps take samples there), install and the package (the .deb
# for arm64), a client built with plain compiler flags, and examples/consumers/find-package built
# with find_package(ZIRCore).
# Everything is made under build/cross/<target>/ (build/, install/, clients/), each stage's output
# in build/cross/<target>/logs/<stage>.log, shown when the stage fails; ctest's output is shown.
# ZIR_CROSS_JOBS sets how many compilers and tests run at once (default: the cores, at most 8).
# Under CI (CI=true) warnings are errors.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
source scripts/cross-env.sh

target=${1:-}
case "$target" in
  arm64 | windows) ;;
  *) echo "usage: $0 arm64|windows" >&2; exit 2 ;;
esac

dir=$(zir_cross_dir "$target")
build=$dir/build
prefix=$dir/install
clients=$dir/clients
logs=$dir/logs
toolchain=$(zir_cross_toolchain "$target")
jobs=${ZIR_CROSS_JOBS:-$(nproc)}
if [ -z "${ZIR_CROSS_JOBS:-}" ] && [ "$jobs" -gt 8 ]; then
  jobs=8
fi
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
mkdir -p "$logs" "$clients"

# What differs between the targets: the compiler a plain client is built with, the program file
# name, and how a program of the target runs with the installed library found.
case "$target" in
  arm64)
    cxx=aarch64-linux-gnu-g++
    exe=
    target_root=/usr/aarch64-linux-gnu
    # run_installed <program> [args]: the program under qemu, libzircore.so from the install tree
    run_installed() { qemu-aarch64 -L "$target_root" -E LD_LIBRARY_PATH="$prefix/lib" "$@"; }
    start_emulator() { :; }
    stop_emulator() { :; }
    # the .deb of the build, for arm64
    package() {
      rm -rf "$build/packages"
      cpack --config "$build/CPackConfig.cmake" -G DEB -B "$build/packages"
      local deb
      deb=$(ls "$build"/packages/zircore_*_arm64.deb)
      [ "$(dpkg-deb -f "$deb" Architecture)" = arm64 ]
      dpkg-deb -c "$deb" >"$build/packages/contents"
      grep -q 'libzircore\.so\.' "$build/packages/contents"
    }
    ;;
  windows)
    cxx=x86_64-w64-mingw32-g++-posix
    exe=.exe
    wine=/usr/lib/wine/wine64
    export WINEPREFIX=$dir/wineprefix WINEDEBUG=-all
    # run_installed <program> [args]: the program under Wine with the DLLs of the install tree
    # alone (the library's and the compiler's runtime, which the install puts in bin/).
    run_installed() { WINEPATH="$prefix/bin" "$wine" "$@"; }
    # The test programs find their DLLs through the toolchain's Wine script (zir-wine64.sh in the
    # build). Wine's first process starts Wine's services, which inherit that process's standard
    # output and error: started by a test, they would hold ctest's pipe open (with a persistent
    # server ctest waits for ever; with one that ends when idle, that test waits until the server
    # ends, and a process that meets the server as it ends exits at once with no output). So the
    # server is started persistent and its services warmed up here, with their output nowhere,
    # before the build (test discovery runs the test programs), and stopped at the end.
    start_emulator() {
      mkdir -p "$WINEPREFIX"
      wineserver -p
      "$wine" cmd /c exit </dev/null >/dev/null 2>&1 || true
    }
    stop_emulator() {
      wineserver -k 2>/dev/null || true
      wineserver -w 2>/dev/null || true
    }
    # the ZIP of the Windows package: the DLL and its runtime in bin/, the import library and the
    # package files in lib/, the headers
    package() {
      rm -rf "$build/packages"
      cpack --config "$build/CPackConfig.cmake" -G ZIP -B "$build/packages"
      local zip
      zip=$(ls "$build"/packages/zircore-*-win64.zip)
      (cd "$build/packages" && cmake -E tar tf "$zip") >"$build/packages/contents"
      local file
      for file in bin/libzircore.dll bin/libstdc++-6.dll lib/libzircore.dll.a \
        lib/cmake/ZIRCore/ZIRCoreConfig.cmake include/zir/core/ZIRCore.h; do
        grep -q "/$file\$" "$build/packages/contents" || { echo "$zip has no $file" >&2; return 1; }
      done
    }
    ;;
esac

stage_label="cross-test $target" stage_total=7 stage_logs=$logs/
source scripts/stages.sh

dependencies() {
  scripts/install-deps.sh --cross
  zir_cross_gtest "$target"
  zir_cross_boost "$target"
}
stage dependencies "dependencies: cross compiler, emulator, GoogleTest for $target" dependencies
gtest=$(zir_cross_gtest "$target")
boost=$(zir_cross_boost "$target")
# From here on target programs run: test discovery runs them while building.
start_emulator
trap stop_emulator EXIT
# The Boost headers of the host, through a folder that holds nothing else; GoogleTest built for the
# target. find_package takes both from here, not from the target's system tree.
find_flags=(-DBoost_INCLUDE_DIR="$boost" -DBoost_NO_BOOST_CMAKE=ON)

stage configure "configure: $toolchain, in $build" \
  cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
  -DZIR_BUILD_TESTS=ON -DZIR_WERROR=$werror -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DGTest_DIR="$gtest/lib/cmake/GTest" "${find_flags[@]}"
stage build "build: cmake --build $build" cmake --build "$build" -j "$jobs"

stage_shown "test: ctest in $build, inside the emulator"
set +e
ctest --test-dir "$build" -j "$jobs" --timeout 900 --output-on-failure 2>&1 | tee "$logs/test.log"
status=${PIPESTATUS[0]}
# A test that fails inside the emulator is run once more, alone, and named: the run passes only
# when each passes then. (Under Wine a death test's parent was seen once in 35 full runs to end
# with the status of abort() while its child ran; it passed when run again.)
if [ "$status" -ne 0 ]; then
  echo "cross-test $target: running the failed tests again, one at a time:" >&2
  grep -E '^[[:space:]]*[0-9]+ - .* \((Failed|Exception|Timeout|SEGFAULT|Subprocess aborted|Child aborted)\)' "$logs/test.log" >&2
  ctest --test-dir "$build" -j 1 --timeout 900 --output-on-failure --rerun-failed 2>&1 | tee "$logs/test-again.log"
  status=${PIPESTATUS[0]}
fi
set -e
[ "$status" -eq 0 ] || { echo "cross-test $target: tests failed" >&2; exit 1; }

install_and_package() {
  rm -rf "$prefix"
  cmake --install "$build" --prefix "$prefix"
  package
}
stage install "install into $prefix, and the package" install_and_package

# A client with nothing but the include and library folders, the Boost headers and the flag that
# keeps the headers' inline float operators rounded as in the library (ZIR::core and zircore.pc
# carry it; both are checked here).
plain_client() {
  grep -q -- '-ffp-contract=off' "$prefix/lib/pkgconfig/zircore.pc"
  grep -q -- '-ffp-contract=off' "$prefix/lib/cmake/ZIRCore/ZIRCoreTargets.cmake"
  "$cxx" -std=c++17 -O2 -Wall -Wextra -ffp-contract=off -I"$prefix/include" -I"$boost" \
    examples/pkgconfig/hello.cpp -L"$prefix/lib" -lzircore -o "$clients/hello$exe"
  local out
  out=$(run_installed "$clients/hello$exe")
  echo "$out"
  [[ "$out" == "hello from ZIR Core (initialized: true, built as C++ 201703)"* ]]
}
stage plain-client "client: examples/pkgconfig/hello.cpp with -I, -L and -lzircore, run" plain_client

find_package_client() {
  cmake -S examples/consumers/find-package -B "$clients/find-package" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DZIRCore_DIR="$prefix/lib/cmake/ZIRCore" "${find_flags[@]}"
  cmake --build "$clients/find-package"
  # ZIR::core adds -ffp-contract=off to its client's compile line, ZIR::core_fp_contract does not
  local lines
  for program in tile-cache:1 tile-cache-fp-contract:0; do
    lines=$(ninja -C "$clients/find-package" -t commands "${program%:*}" |
      grep -e ' -c .*tile-cache\.cpp' | grep -c -e '-ffp-contract=off' || true)
    [ "$lines" = "${program#*:}" ] || {
      echo "${program%:*}: $lines compile lines with -ffp-contract=off, expected ${program#*:}"
      return 1
    }
  done
  run_installed "$clients/find-package/tile-cache$exe"
  run_installed "$clients/find-package/tile-cache-fp-contract$exe"
}
stage find-package "client: examples/consumers/find-package against $prefix, run" find_package_client
echo "cross-test $target: done in $SECONDS s"
