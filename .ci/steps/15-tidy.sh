#!/usr/bin/env bash
# clang-tidy over the library's sources (.clang-tidy)
source "$(dirname "$0")/common.sh"
scripts/tidy.sh
