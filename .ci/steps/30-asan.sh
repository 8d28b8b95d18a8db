#!/usr/bin/env bash
# AddressSanitizer + UndefinedBehaviorSanitizer: whole suite
source "$(dirname "$0")/common.sh"
cmake --preset asan -DZIR_WERROR=ON >/dev/null
cmake --build --preset asan
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --preset asan
