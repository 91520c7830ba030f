#!/usr/bin/env bash
# Installs whatever Debian packages of scripts/packages.txt are missing, then
# configures and builds Kestrova.
#
#   KESTROVA_BUILD_DIR   build directory (default: build/ in the source tree)
#   KESTROVA_BUILD_TYPE  CMake build type (default: RelWithDebInfo)
#   KESTROVA_CMAKE_ARGS  extra configure arguments, e.g. -DKESTROVA_SANITIZE=ON
#   KESTROVA_JOBS        parallel build jobs (default: nproc)
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_DIR=${KESTROVA_BUILD_DIR:-$ROOT/build}
JOBS=${KESTROVA_JOBS:-$(nproc)}

"$ROOT/scripts/install-packages.sh" "$ROOT/scripts/packages.txt"

# CMake's status lines go to configure.log in the build directory; its
# warnings and errors (standard error) show as they come, and so does a
# package it looked for and did not find. When configuring fails, the
# status lines before the failure show as well.
mkdir -p "$BUILD_DIR"
configure_log=$BUILD_DIR/configure.log
# shellcheck disable=SC2086  # the extra arguments are meant to split
if ! cmake -S "$ROOT" -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE="${KESTROVA_BUILD_TYPE:-RelWithDebInfo}" \
    ${KESTROVA_CMAKE_ARGS:-} >"$configure_log"; then
    echo "Configuring failed; CMake's status output ($configure_log):" >&2
    cat "$configure_log" >&2
    exit 1
fi
grep -- '^-- Could NOT find' "$configure_log" >&2 || true
cmake --build "$BUILD_DIR" -j "$JOBS"
