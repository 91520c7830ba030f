#!/bin/sh
# Kestrova on Wayland against bare Qt programs on the same compositor:
#
#  1. exec to first frame on a headless weston (scripts/with-private-weston.sh):
#     kestrova, the bare Qt main window of bench/StartupBaseline.cpp ("scene":
#     the same interface work, an OpenGL child drawing the same scene) and the
#     bare Qt top-level OpenGL window of bench/QtPick.cpp ("qt_pick");
#     ROUNDS rounds, the three in turn; medians [min..max] and the median
#     [min..max] of the per-round ratios;
#  2. right click to highlight and left drag to frame, on a weston nested in a
#     private Xvfb (x11 back end, pixman renderer, kiosk shell, so the window
#     fills the output), driven by real X input through the compositor and
#     read back from the X server: ROUNDS rounds, each starting kestrova and
#     then qt_pick afresh; each is clicked once 300 ms after its cube shows
#     (the first click), then CLICKS times more, and dragged by MOTIONS moves
#     at 125 Hz. Each program's medians [min..max] over the rounds' figures,
#     and the median [min..max] of the per-round ratios kestrova / qt_pick.
#     The compositor repaints at most once a refresh (60 Hz), so a move gets
#     a frame only if one is composited before the next move.
#
#   bench/wayland_compare.sh [BUILD_DIR] [ROUNDS] [CLICKS] [MOTIONS]
#
# Defaults: build 11 20 125. KESTROVA_APP names another kestrova binary.
set -eu

BUILD=${1:-build}
ROUNDS=${2:-11}
CLICKS=${3:-20}
MOTIONS=${4:-125}
APP=${KESTROVA_APP:-$BUILD/app/kestrova}
BASE="$BUILD/bench/startup_baseline"
QTPICK="$BUILD/bench/qt_pick"
BARE="$BUILD/bench/bare_pick"
HERE=$(cd "$(dirname "$0")" && pwd)

case "${WAYLAND_COMPARE_PHASE:-}" in
"")
    for f in "$APP" "$BASE" "$QTPICK" "$BARE"; do
        [ -x "$f" ] || { echo "wayland_compare: $f is not built" >&2; exit 1; }
    done
    command -v weston >/dev/null || { echo "wayland_compare: weston is not installed" >&2; exit 1; }
    WAYLAND_COMPARE_PHASE=first "$HERE/../scripts/with-private-weston.sh" sh "$0" "$@"
    WAYLAND_COMPARE_PHASE=input "$HERE/../scripts/with-private-xvfb.sh" sh "$0" "$@"
    exit 0
    ;;
esac

WORK=$(mktemp -d)
CHILD_PID=
WESTON_PID=
cleanup() {
    [ -n "$CHILD_PID" ] && kill "$CHILD_PID" 2>/dev/null || true
    [ -n "$WESTON_PID" ] && kill "$WESTON_PID" 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT INT TERM
export HOME="$WORK" XDG_CONFIG_HOME="$WORK/config" XDG_CACHE_HOME="$WORK/cache"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"

# "median [min..max]" of the numbers on standard input.
summary() {
    sort -n | awk -v d="${1:-1}" '{ v[NR] = $1 }
        END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
              f = "%." d "f [%." d "f..%." d "f]"; printf f, m, v[1], v[NR] }'
}
# Other processes' load, said at the start and the end of each figure.
load() { echo "  load average: $(cut -d' ' -f1-3 /proc/loadavg)"; }
column() { awk -v k="$1" '{ print $k }' "$2"; }

if [ "$WAYLAND_COMPARE_PHASE" = first ]; then
    exec_program() {
        case $1 in
            kestrova) exec "$APP" ;;
            scene) exec "$BASE" ;;
            qt_pick) exec "$QTPICK" ;;
        esac
    }
    time_to_first_frame() {
        start=$(date +%s%N)
        (KESTROVA_FIRST_FRAME=close exec_program "$1") >"$WORK/out" 2>/dev/null </dev/null || true
        frame=$(awk '/^first-frame / { print $2; exit }' "$WORK/out")
        [ -n "$frame" ] || { echo "wayland_compare: $1 showed no frame" >&2; exit 1; }
        awk -v a="$start" -v b="$frame" 'BEGIN { printf "%.3f\n", (b - a) / 1e6 }'
    }
    for p in kestrova scene qt_pick; do time_to_first_frame "$p" >/dev/null; done
    LOAD_BEFORE=$(load)
    : >"$WORK/rounds"
    i=0
    while [ "$i" -lt "$ROUNDS" ]; do
        echo "$(time_to_first_frame kestrova) $(time_to_first_frame scene) $(time_to_first_frame qt_pick)" >>"$WORK/rounds"
        i=$((i + 1))
    done
    echo "Wayland, headless weston: exec to first frame ($ROUNDS rounds, ms):"
    echo "  kestrova  $(column 1 "$WORK/rounds" | summary 1)"
    echo "  scene     $(column 2 "$WORK/rounds" | summary 1)   kestrova / scene per round $(awk '{ print $1 / $2 }' "$WORK/rounds" | summary 3)"
    echo "  qt_pick   $(column 3 "$WORK/rounds" | summary 1)   kestrova / qt_pick per round $(awk '{ print $1 / $3 }' "$WORK/rounds" | summary 3)"
    echo "$LOAD_BEFORE"
    load
    exit 0
fi

# Phase "input": a weston nested in this X server.
RUNTIME="$WORK/runtime"
mkdir -p "$RUNTIME"
chmod 700 "$RUNTIME"
XDG_RUNTIME_DIR="$RUNTIME" weston --backend=x11-backend.so --use-pixman --socket=bench --shell=kiosk-shell.so \
    --idle-time=0 --no-config --width=1280 --height=1024 >"$WORK/weston.log" 2>&1 &
WESTON_PID=$!
i=0
while [ ! -S "$RUNTIME/bench" ]; do
    i=$((i + 1))
    if [ "$i" -gt 400 ] || ! kill -0 "$WESTON_PID" 2>/dev/null; then
        echo "wayland_compare: the nested weston did not start" >&2
        cat "$WORK/weston.log" >&2
        exit 1
    fi
    sleep 0.05
done

start_on_weston() {
    env -u DISPLAY XDG_RUNTIME_DIR="$RUNTIME" WAYLAND_DISPLAY=bench QT_QPA_PLATFORM=wayland "$1" >/dev/null 2>&1 </dev/null &
    CHILD_PID=$!
}
# One round of one program: "first later drag_frames drag_ms".
measure() {
    start_on_weston "$1"
    "$BARE" first Weston "$CLICKS" 300 >"$WORK/first" || { echo "wayland_compare: clicks on $2 failed" >&2; exit 1; }
    "$BARE" drag Weston "$MOTIONS" 8 >"$WORK/drag" || { echo "wayland_compare: drag on $2 failed" >&2; exit 1; }
    kill "$CHILD_PID" 2>/dev/null || true
    wait "$CHILD_PID" 2>/dev/null || true
    CHILD_PID=
    awk '/^first_ms/ { f = $2 } /^later_ms/ { l = $4 } END { printf "%s %s ", f, l }' "$WORK/first"
    awk '/^drag_frames/ { n = $3 } /^motion_to_frame_ms/ { m = $4 } END { printf "%s %s\n", n, m == "" ? "nan" : m }' "$WORK/drag"
}
LOAD_BEFORE=$(load)
: >"$WORK/app"
: >"$WORK/qt"
i=0
while [ "$i" -lt "$ROUNDS" ]; do
    measure "$APP" kestrova >>"$WORK/app"
    measure "$QTPICK" qt_pick >>"$WORK/qt"
    i=$((i + 1))
done
paste -d' ' "$WORK/app" "$WORK/qt" >"$WORK/both"
echo "Wayland, nested weston: right click and left drag ($ROUNDS rounds each, in turn; ms unless said):"
for row in "kestrova:$WORK/app" "qt_pick:$WORK/qt"; do
    name=${row%%:*}
    file=${row#*:}
    echo "  $name first click $(column 1 "$file" | summary 2)  later clicks $(column 2 "$file" | summary 2)  first / later $(awk '{ print $1 / $2 }' "$file" | summary 2)"
    echo "  $name drag: moves with a frame $(column 3 "$file" | summary 0) of $MOTIONS  move to frame $(column 4 "$file" | summary 2)"
done
echo "  kestrova / qt_pick per round: later clicks $(awk '{ print $2 / $6 }' "$WORK/both" | summary 3)  move to frame $(awk '{ print $4 / $8 }' "$WORK/both" | summary 3)"
echo "$LOAD_BEFORE"
load
