#!/usr/bin/env bash
# Builds Kestrova and runs its tests; arguments go to ctest, e.g.
#   scripts/test.sh -L unit        one group (unit, gl, e2e or windows)
#   scripts/test.sh -R ViewTest    tests whose name matches
# The Linux build's tests run first, then the Windows build's (build-windows/,
# scripts/setup-windows.sh) under wine, with the same arguments; its tests
# carry the label windows besides their layer's. KESTROVA_WINDOWS=0 leaves
# the Windows build out.
# ctest runs under one Xvfb started for the run, so nothing can reach your
# display; GL and end-to-end test binaries each start a private X server as
# well. KESTROVA_TEST_ON_DISPLAY=1 leaves out the run's Xvfb. The
# environment of setup.sh and setup-windows.sh applies.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_DIR=${KESTROVA_BUILD_DIR:-$ROOT/build}
WINDOWS_BUILD_DIR=${KESTROVA_WINDOWS_BUILD_DIR:-$ROOT/build-windows}
JOBS=${KESTROVA_JOBS:-$(nproc)}
WINDOWS=${KESTROVA_WINDOWS:-1}

"$ROOT/scripts/setup.sh"
if [[ $WINDOWS == 1 ]]; then
    "$ROOT/scripts/setup-windows.sh"
fi

run_ctest() {
    local ctest_command=(ctest --output-on-failure -j "$JOBS" "$@")
    if [[ ${KESTROVA_TEST_ON_DISPLAY:-0} == 1 ]]; then
        "${ctest_command[@]}"
    else
        xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "${ctest_command[@]}"
    fi
}

status=0
(cd "$BUILD_DIR" && run_ctest "$@") || status=$?
if [[ $WINDOWS == 1 ]]; then
    echo "== The Windows build's tests, under wine ($WINDOWS_BUILD_DIR)"
    windows_status=0
    (cd "$WINDOWS_BUILD_DIR" && run_ctest "$@") || windows_status=$?
    # The tests' wineserver is kept between runs for a while; this run ends
    # it, and any private copy that a test killed before its end left.
    prefix=$WINDOWS_BUILD_DIR/wine-prefix
    "$ROOT/scripts/wine-prefix.sh" stop "$prefix"
    for copy in "$prefix"-private.*; do
        [[ -d $copy ]] || continue
        "$ROOT/scripts/wine-prefix.sh" stop "$copy"
        rm -rf "$copy"
    done
    ((status != 0)) || status=$windows_status
fi
exit "$status"
