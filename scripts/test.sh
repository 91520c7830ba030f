#!/usr/bin/env bash
# Builds Kestrova and runs its tests; arguments go to ctest, e.g.
#   scripts/test.sh -L unit        one group (unit, gl or e2e)
#   scripts/test.sh -R ViewTest    tests whose name matches
# Tests that need a display share one Xvfb started for the run; the
# end-to-end tests start a private one each. KESTROVA_TEST_ON_DISPLAY=1 runs
# them on the current display instead. The environment of setup.sh applies.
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
