#!/usr/bin/env bash
# every source formatted with .clang-format
source "$(dirname "$0")/common.sh"
scripts/format.sh
