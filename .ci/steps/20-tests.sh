#!/usr/bin/env bash
# README test command: the release build and the whole suite
source "$(dirname "$0")/common.sh"
scripts/run-tests.sh
