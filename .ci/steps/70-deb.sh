#!/usr/bin/env bash
# the .deb package, unpacked into a scratch prefix and found by find_package
source "$(dirname "$0")/common.sh"
release_build
rm -f build/release/packages/zircore_*.deb
(cd build/release && cpack >/dev/null)
debroot=$(mktemp -d)
dpkg-deb -x build/release/packages/zircore_*.deb "$debroot"
grep -qx 'prefix=/usr' "$debroot/usr/lib/pkgconfig/zircore.pc"
cmake -S examples -B build/ci-deb-examples -G Ninja -DCMAKE_PREFIX_PATH="$debroot/usr" >/dev/null
cmake --build build/ci-deb-examples
LD_LIBRARY_PATH="$debroot/usr/lib" build/ci-deb-examples/zircore-demo >/dev/null
rm -rf "$debroot"
