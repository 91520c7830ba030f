#!/usr/bin/env bash
# The Windows build: installs whatever Debian packages of
# scripts/packages.txt and scripts/packages-windows.txt are missing, builds
# Mesa's opengl32.dll for the tests once per machine (build-mesa-wgl.sh),
# then configures and builds Kestrova for 64-bit Windows with mingw-w64
# (cmake/mingw-w64.cmake).
#
#   KESTROVA_WINDOWS_BUILD_DIR   build directory (default: build-windows/)
#   KESTROVA_WINDOWS_BUILD_TYPE  CMake build type (default: Release)
#   KESTROVA_JOBS                parallel build jobs (default: nproc)
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_DIR=${KESTROVA_WINDOWS_BUILD_DIR:-$ROOT/build-windows}
JOBS=${KESTROVA_JOBS:-$(nproc)}

"$ROOT/scripts/install-packages.sh" "$ROOT/scripts/packages.txt" "$ROOT/scripts/packages-windows.txt"

mesa=$("$ROOT/scripts/build-mesa-wgl.sh")

mkdir -p "$BUILD_DIR"
configure_log=$BUILD_DIR/configure.log
if ! cmake -S "$ROOT" -B "$BUILD_DIR" -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64.cmake" \
    -DCMAKE_BUILD_TYPE="${KESTROVA_WINDOWS_BUILD_TYPE:-Release}" -DKESTROVA_MESA_WGL_DIR="$mesa" >"$configure_log"; then
    echo "Configuring the Windows build failed; CMake's status output ($configure_log):" >&2
    cat "$configure_log" >&2
    exit 1
fi
grep -- '^-- Could NOT find\|^-- No backend' "$configure_log" >&2 || true
cmake --build "$BUILD_DIR" -j "$JOBS"
