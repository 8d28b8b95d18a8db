#!/usr/bin/env bash
# 64-bit ARM Linux: cross-built, the whole suite and the docs programs under qemu-aarch64, the .deb and two clients of the installed tree
source "$(dirname "$0")/common.sh"
scripts/cross-test.sh arm64
