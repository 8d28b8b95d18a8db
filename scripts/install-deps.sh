#!/usr/bin/env bash
# Installs the Debian packages ZIR Core needs that are missing; safe to run again and again.
#   scripts/install-deps.sh          what building, installing and testing need
#   scripts/install-deps.sh --bench  also the benchmark peers (Imath, Eigen, spdlog)
#   scripts/install-deps.sh --ci     also what CI uses (the peers, fmt for the tests of the fmt
#                                    formatters, clang for fuzzing, clang-format, clang-tidy,
#                                    valgrind, gdb)
#   scripts/install-deps.sh --cross  also the cross builds of scripts/cross-test.sh: the compilers
#                                    for 64-bit ARM Linux and for Windows x64 (mingw-w64, posix
#                                    threads), qemu-user and Wine to run their programs, and
#                                    GoogleTest built for each target from Debian's sources
# As root it installs them with apt-get; otherwise it prints the one apt-get line to run.
set -euo pipefail

packages=(cmake ninja-build g++ pkg-config libboost-dev libgtest-dev libgmock-dev libbenchmark-dev)
peers=(libimath-dev libeigen3-dev libfmt-dev libspdlog-dev)
cross=(g++-aarch64-linux-gnu qemu-user g++-mingw-w64-x86-64-posix wine64 googletest)
with_cross=0
for arg in "$@"; do
  case "$arg" in
    --bench) packages+=("${peers[@]}") ;;
    --ci) packages+=("${peers[@]}" clang clang-format clang-tidy libclang-rt-14-dev valgrind gdb) ;;
    --cross) packages+=("${cross[@]}"); with_cross=1 ;;
    *) echo "usage: $0 [--bench] [--ci] [--cross]" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    # another apt-get may hold the lock for a while: wait for it rather than fail
    apt-get -o DPkg::Lock::Timeout=600 update -qq
    apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
  else
    echo "Missing packages. Run as root:" >&2
    echo "  sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
fi

# The cross targets' GoogleTest and Boost folder, in build/cross/<target>/ (made once).
if [ $with_cross -eq 1 ]; then
  source "$(dirname "${BASH_SOURCE[0]}")/cross-env.sh"
  for target in "${ZIR_CROSS_TARGETS[@]}"; do
    if [ -f "$(zir_cross_toolchain "$target")" ]; then
      zir_cross_gtest "$target" >/dev/null
      zir_cross_boost "$target" >/dev/null
    fi
  done
fi
