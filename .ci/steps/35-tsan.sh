#!/usr/bin/env bash
# ThreadSanitizer: concurrency tests
source "$(dirname "$0")/common.sh"
cmake --preset tsan -DZIR_WERROR=ON >/dev/null
# Only the program that holds the concurrency tests: building the rest would test nothing here.
cmake --build --preset tsan --target zir_test_logging_concurrency
TSAN_OPTIONS=halt_on_error=1 ctest --preset tsan -L concurrency
