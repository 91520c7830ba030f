#!/usr/bin/env bash
# A longer run of the display-loss test than the test suite's:
#   scripts/display-loss.sh [STARTS] [--load]
# starts the real binary STARTS times (default 1000) on an X server of its
# own and as often on a Wayland compositor of its own, kills the display at
# moments spread over start-up, and checks that every run ends at once with
# status 1 and one line of its own (tests/e2e/DisplayLossTest.cpp). With
# --load every processor is kept busy meanwhile. It prints the seed (give
# KESTROVA_DISPLAY_LOSS_SEED to run the same moments again), what the runs
# ended with and how long they took to end; the status is 1 when any run
# failed. KESTROVA_DISPLAY_LOSS_PARALLEL (default 5) runs that many at a
# time. It builds first, as scripts/test.sh does; the build directory is
# $KESTROVA_BUILD_DIR (default build/).
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_DIR=${KESTROVA_BUILD_DIR:-$ROOT/build}

starts=1000
load=0
for argument in "$@"; do
    case $argument in
        --load) load=1 ;;
        *[!0-9]* | '') echo "usage: scripts/display-loss.sh [STARTS] [--load]" >&2; exit 2 ;;
        *) starts=$argument ;;
    esac
done

"$ROOT/scripts/setup.sh"

busy=()
stop_load() { ((${#busy[@]})) && kill "${busy[@]}" 2>/dev/null; busy=(); }
trap stop_load EXIT INT TERM
if ((load)); then
    for _ in $(seq "$(nproc)"); do
        (while :; do :; done) &
        busy+=($!)
    done
fi

# As the test suite runs it (tests/CMakeLists.txt).
export KESTROVA_BINARY=$BUILD_DIR/app/kestrova QT_QPA_PLATFORM=xcb KESTROVA_DISPLAY_LOSS_STARTS=$starts
if [[ -z ${DBUS_SESSION_BUS_ADDRESS:-} ]]; then
    export DBUS_SESSION_BUS_ADDRESS=unix:path=/dev/null/no-session-bus
fi
"$BUILD_DIR/tests/e2e/DisplayLossTest" --gtest_brief=1
