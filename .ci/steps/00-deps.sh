#!/usr/bin/env bash
# install what CI uses
source "$(dirname "$0")/common.sh"
scripts/install-deps.sh --ci
