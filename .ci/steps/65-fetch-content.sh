#!/usr/bin/env bash
# consumer: FetchContent of this repository (its HEAD commit, no network)
source "$(dirname "$0")/common.sh"
cmake -S examples/consumers/fetch-content -B build/ci-fetch-content -G Ninja \
  -DZIRCORE_REPOSITORY="$PWD" -DZIRCORE_TAG="$(git rev-parse HEAD)" >/dev/null
only_the_library build/ci-fetch-content
cmake --build build/ci-fetch-content
build/ci-fetch-content/tile-cache
