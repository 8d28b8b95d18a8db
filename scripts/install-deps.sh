#!/usr/bin/env bash
# Installs the Debian packages ZIR Core needs that are missing; safe to run again and again.
#   scripts/install-deps.sh          what building, installing and testing need
#   scripts/install-deps.sh --bench  also the benchmark peers (Imath, Eigen, spdlog)
#   scripts/install-deps.sh --ci     also what CI uses (the peers, fmt for the tests of the fmt
#                                    formatters, clang for fuzzing, clang-format, clang-tidy,
#                                    valgrind, gdb)
# As root it installs them with apt-get; otherwise it prints the one apt-get line to run.
set -euo pipefail

packages=(cmake ninja-build g++ pkg-config libboost-dev libgtest-dev libgmock-dev libbenchmark-dev)
peers=(libimath-dev libeigen3-dev libfmt-dev libspdlog-dev)
for arg in "$@"; do
  case "$arg" in
    --bench) packages+=("${peers[@]}") ;;
    --ci) packages+=("${peers[@]}" clang clang-format clang-tidy libclang-rt-14-dev valgrind gdb) ;;
    *) echo "usage: $0 [--bench] [--ci]" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "Missing packages. Run as root:" >&2
  echo "  sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
