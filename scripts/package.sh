#!/usr/bin/env bash
# Builds the Debian package kestrova_<version>_<arch>.deb and prints its path.
# It comes from a build of its own (no tests, no benchmarks) compiled with
# Debian's hardening flags, as a Debian package build compiles.
#
#   KESTROVA_PACKAGE_BUILD_DIR  build directory (default: build-package/)
#   KESTROVA_PACKAGE_DIR        where the .deb goes (default: out/)
#   KESTROVA_JOBS               parallel build jobs (default: nproc)
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_DIR=${KESTROVA_PACKAGE_BUILD_DIR:-$ROOT/build-package}
OUT_DIR=${KESTROVA_PACKAGE_DIR:-$ROOT/out}
cd "$ROOT"

# Read by CMake when it first configures the directory. The build type None
# adds no flags of its own to these.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
eval "$(dpkg-buildflags --export=sh)"
export CXXFLAGS="$CPPFLAGS $CXXFLAGS" LDFLAGS
KESTROVA_BUILD_DIR=$BUILD_DIR KESTROVA_BUILD_TYPE=None \
    KESTROVA_CMAKE_ARGS="-DKESTROVA_BUILD_TESTS=OFF -DKESTROVA_BUILD_BENCH=OFF" \
    "$ROOT/scripts/setup.sh" >&2

(cd "$BUILD_DIR" && cpack -G DEB >&2)
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$BUILD_DIR/CPackConfig.cmake")
deb=kestrova_${version}_$(dpkg --print-architecture).deb
mkdir -p "$OUT_DIR"
mv "$BUILD_DIR/$deb" "$OUT_DIR/$deb"
echo "$OUT_DIR/$deb"
