#!/bin/sh
# Side by side under a private Xvfb: a bare GL_SELECT pass against the
# picking view's PickAt, and right click to highlighted pixel on screen for
# a bare Xlib/GLX program against kestrova. Prints each pair and its ratio
# (kestrova / bare; the goal is at most 1.5).
#
#   bench/pick_compare.sh [BUILD_DIR] [CLICKS]
set -eu

# Everything runs on an X server of its own.
if [ -z "${KESTROVA_ON_PRIVATE_XVFB:-}" ]; then
    exec "$(dirname "$0")/../scripts/with-private-xvfb.sh" sh "$0" "$@"
fi

BUILD=${1:-build}
CLICKS=${2:-40}
BARE="$BUILD/bench/bare_pick"
BENCH="$BUILD/bench/pick_bench"
APP="$BUILD/app/kestrova"
for f in "$BARE" "$BENCH" "$APP"; do
    [ -x "$f" ] || { echo "pick_compare: $f is not built" >&2; exit 1; }
done

WORK=$(mktemp -d)
CHILD_PID=
cleanup() {
    [ -n "$CHILD_PID" ] && kill "$CHILD_PID" 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT INT TERM

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# One selection pass at the view centre, 800 x 600.
BARE_US=$("$BARE" select 5000 | awk '/^bare_select_us/ { print $2 }')
# The result is read from the report, whatever the exit status says.
"$BENCH" --benchmark_filter='^BM_PickPass' --benchmark_min_time=1 --benchmark_format=json >"$WORK/bench.json" || true
OUR_US=$(awk -F': *' '/"real_time"/ { gsub(/[ ,]/, "", $2); printf "%.3f", $2; exit }' "$WORK/bench.json")
[ -n "$OUR_US" ] && [ -n "$BARE_US" ] || { echo "pick_compare: no selection-pass timing" >&2; exit 1; }
UNIT=$(awk -F'"' '/"time_unit"/ { print $4; exit }' "$WORK/bench.json")
[ "$UNIT" = us ] || { echo "pick_compare: unexpected time unit $UNIT" >&2; exit 1; }
echo "selection pass:   bare ${BARE_US} us, kestrova ${OUR_US} us, ratio $(ratio "$OUR_US" "$BARE_US")"

# Right click to highlighted pixel on screen, alternating face and centre.
"$BARE" app &
CHILD_PID=$!
BARE_MS=$("$BARE" latency bare_pick "$CLICKS" | awk '/^click_to_frame_ms/ { print $2 }')
kill "$CHILD_PID"
wait "$CHILD_PID" 2>/dev/null || true
CHILD_PID=

HOME="$WORK" XDG_CONFIG_HOME="$WORK/config" "$APP" &
CHILD_PID=$!
OUR_MS=$("$BARE" latency Kestrova "$CLICKS" | awk '/^click_to_frame_ms/ { print $2 }')
kill "$CHILD_PID"
wait "$CHILD_PID" 2>/dev/null || true
CHILD_PID=
[ -n "$OUR_MS" ] && [ -n "$BARE_MS" ] || { echo "pick_compare: no click timing" >&2; exit 1; }
echo "click to frame:   bare ${BARE_MS} ms, kestrova ${OUR_MS} ms, ratio $(ratio "$OUR_MS" "$BARE_MS")"
