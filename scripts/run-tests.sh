#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite (release build, every test in its own process).
# Under CI (CI=true) warnings are errors.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
cmake --preset release -DZIR_BUILD_TESTS=ON -DZIR_WERROR=$werror >/dev/null
cmake --build --preset release
ctest --preset release
