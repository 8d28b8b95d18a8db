#!/usr/bin/env bash
# valgrind memcheck: whole suite, no errors and no leaks
source "$(dirname "$0")/common.sh"
cmake --preset valgrind -DZIR_WERROR=ON >/dev/null
cmake --build --preset valgrind
ctest --preset valgrind
