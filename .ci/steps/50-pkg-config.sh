#!/usr/bin/env bash
# consumer: one pkg-config line with -std=c++20 (the consumer's standard holds)
source "$(dirname "$0")/common.sh"
moved_install_tree
# shellcheck disable=SC2046 # the flags are words
g++ -std=c++20 -Wall -Wextra -Wpedantic -Werror examples/pkgconfig/hello.cpp $(pc --cflags --libs zircore) \
  -Wl,-rpath,"$(pc --variable=libdir zircore)" -o build/ci-hello
build/ci-hello | tee build/ci-hello.out
awk '{ n = $0; sub(/.*built as C\+\+ /, "", n); sub(/\).*/, "", n) }
     END { if (n + 0 < 202002) { print "__cplusplus is " n ", not C++20" > "/dev/stderr"; exit 1 } }' build/ci-hello.out
