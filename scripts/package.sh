#!/usr/bin/env bash
# Builds the Debian package kestrova_<version>-<revision>_<arch>.deb and
# prints its path. It comes from a build of its own (no tests, no
# benchmarks) compiled with Debian's hardening flags, as a Debian package
# build compiles. The same sources give the same .deb, byte for byte,
# wherever they and the build directory are (scripts/check-reproducible.sh).
#
#   KESTROVA_PACKAGE_BUILD_DIR  build directory (default: build-package/)
#   KESTROVA_PACKAGE_DIR        where the .deb goes (default: out/)
#   KESTROVA_JOBS               parallel build jobs (default: nproc)
#   SOURCE_DATE_EPOCH           the time the package records (default: the
#                               commit's time, or the Debian changelog's date
#                               outside a git checkout)
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd -P)
BUILD_DIR=${KESTROVA_PACKAGE_BUILD_DIR:-$ROOT/build-package}
OUT_DIR=${KESTROVA_PACKAGE_DIR:-$ROOT/out}
mkdir -p "$BUILD_DIR"
# Without symbolic links, as the compiler sees its working directory.
BUILD_DIR=$(cd "$BUILD_DIR" && pwd -P)
cd "$ROOT"

if [[ -z ${SOURCE_DATE_EPOCH:-} ]]; then
    if [[ $(git rev-parse --show-toplevel 2>/dev/null) == "$ROOT" ]]; then
        SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
    else
        SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l data/changelog.Debian -STimestamp)
    fi
fi
export SOURCE_DATE_EPOCH

# The build type None adds no flags of its own to these. The compiler
# writes the source and build directories into the debugging information,
# and the binary's build id is a hash over it, so both get names that do
# not depend on where they are; the build directory's mapping comes last,
# which the compiler tries first, since it may lie in the source directory.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
eval "$(dpkg-buildflags --export=sh)"
cxx_flags="$CPPFLAGS $CXXFLAGS -ffile-prefix-map=$ROOT=. -ffile-prefix-map=$BUILD_DIR=build"
# CMake takes flags from the environment only when it first configures a
# directory; a preloaded cache script sets them at every configure.
flags=$(mktemp --suffix=.cmake)
trap 'rm -f "$flags"' EXIT
cat >"$flags" <<FLAGS
set(CMAKE_CXX_FLAGS "$cxx_flags" CACHE STRING "" FORCE)
set(CMAKE_EXE_LINKER_FLAGS "$LDFLAGS" CACHE STRING "" FORCE)
set(CMAKE_SHARED_LINKER_FLAGS "$LDFLAGS" CACHE STRING "" FORCE)
set(CMAKE_MODULE_LINKER_FLAGS "$LDFLAGS" CACHE STRING "" FORCE)
FLAGS
KESTROVA_BUILD_DIR=$BUILD_DIR KESTROVA_BUILD_TYPE=None \
    KESTROVA_CMAKE_ARGS="-C $flags -DKESTROVA_BUILD_TESTS=OFF -DKESTROVA_BUILD_BENCH=OFF" \
    "$ROOT/scripts/setup.sh" >&2

stage=$BUILD_DIR/package
rm -rf "$stage"
(cd "$BUILD_DIR" && cpack -G DEB -B "$stage" >&2)
cpack_debs=("$stage"/*.deb)
cpack_deb=${cpack_debs[0]}
# CPack stamps the .deb's own members with the time of packaging; dpkg-deb
# builds it again from the same tree and control files with
# SOURCE_DATE_EPOCH as every member's time and as the latest time of any
# file, its members in sorted order, every file root's.
tree=$stage/tree
dpkg-deb --raw-extract "$cpack_deb" "$tree"
LC_ALL=C sort -k 2 -o "$tree/DEBIAN/md5sums" "$tree/DEBIAN/md5sums"
# shellcheck disable=SC2016  # the fields are dpkg-deb's, not the shell's
deb=$(dpkg-deb --show --showformat='${Package}_${Version}_${Architecture}.deb' "$cpack_deb")
mkdir -p "$OUT_DIR"
dpkg-deb --root-owner-group --build "$tree" "$OUT_DIR/$deb" >&2
echo "$OUT_DIR/$deb"
