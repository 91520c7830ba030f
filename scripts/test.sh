#!/usr/bin/env bash
# Builds Kestrova and runs its tests; arguments go to ctest, e.g.
#   scripts/test.sh -L unit        one group (unit, gl or e2e)
#   scripts/test.sh -R ViewTest    tests whose name matches
# ctest runs under one Xvfb started for the run, so nothing can reach your
# display; GL and end-to-end test binaries each start a private X server as
# well. KESTROVA_TEST_ON_DISPLAY=1 leaves out the run's Xvfb. The
# environment of setup.sh applies.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_DIR=${KESTROVA_BUILD_DIR:-$ROOT/build}
JOBS=${KESTROVA_JOBS:-$(nproc)}

"$ROOT/scripts/setup.sh"

cd "$BUILD_DIR"
ctest_command=(ctest --output-on-failure -j "$JOBS" "$@")
if [[ ${KESTROVA_TEST_ON_DISPLAY:-0} == 1 ]]; then
    "${ctest_command[@]}"
else
    xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "${ctest_command[@]}"
fi
