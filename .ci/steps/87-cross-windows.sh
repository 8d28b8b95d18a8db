#!/usr/bin/env bash
# Windows x64: cross-built with mingw-w64, the whole suite under Wine, the ZIP and two clients of the installed tree
source "$(dirname "$0")/common.sh"
scripts/cross-test.sh windows
