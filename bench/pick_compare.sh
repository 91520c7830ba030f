#!/bin/sh
# Picking, side by side with the bare Xlib/GLX program (bench/BarePick.cpp:
# the same cube, names and selection pass, nothing else) under a private
# Xvfb. Three figures, each kestrova against bare:
#
#  1. one selection pass at the centre of an 800 x 600 view: the bare pass
#     against the picking view's PickAt (Google Benchmark);
#  2. right click to highlighted pixel on screen: both programs' windows
#     side by side at the same view size, clicked in turn (bare, kestrova,
#     bare, kestrova, ...), CLICKS clicks each after a few unmeasured ones;
#     medians with min and max, and the median of the per-click ratios
#     kestrova / bare (goal: at most 1.5);
#  3. the first right click after start-up against the later ones: ROUNDS
#     fresh starts of each program, bare and kestrova in turn, each clicked
#     once DELAY_MS after its cube shows, then LATER times more; the first
#     click's time, the later clicks' median, and the median of the
#     per-start ratios first / later (goal for kestrova: at most 1.5);
#  4. a left drag at 125 Hz (one 2-pixel move every 8 ms): both windows side
#     by side again, dragged in turn, DRAGS drags of 125 moves each; the
#     moves that got a frame before the next move, and the median [min..max]
#     over the drags of each drag's median move-to-frame time, and of the
#     per-drag ratios kestrova / bare.
#
#   bench/pick_compare.sh [BUILD_DIR] [CLICKS] [ROUNDS] [LATER] [DELAY_MS] [DRAGS]
#
# Defaults: build 40 11 6 500 5. Times are milliseconds unless marked us.
# KESTROVA_APP names another kestrova binary to click (an older build, say).
set -eu

# Everything runs on an X server of its own, wide enough for both windows.
if [ -z "${KESTROVA_ON_PRIVATE_XVFB:-}" ]; then
    KESTROVA_XVFB_SCREEN=${KESTROVA_XVFB_SCREEN:-1920x1200x24} \
        exec "$(dirname "$0")/../scripts/with-private-xvfb.sh" sh "$0" "$@"
fi

BUILD=${1:-build}
CLICKS=${2:-40}
ROUNDS=${3:-11}
LATER=${4:-6}
DELAY_MS=${5:-500}
DRAGS=${6:-5}
BARE="$BUILD/bench/bare_pick"
BENCH="$BUILD/bench/pick_bench"
APP=${KESTROVA_APP:-$BUILD/app/kestrova}
for f in "$BARE" "$BENCH" "$APP"; do
    [ -x "$f" ] || { echo "pick_compare: $f is not built" >&2; exit 1; }
done

WORK=$(mktemp -d)
APP_PID=
BARE_PID=
stop() {
    for pid in "$@"; do
        [ -n "$pid" ] || continue
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
}
cleanup() {
    stop "$APP_PID" "$BARE_PID"
    rm -rf "$WORK"
}
trap cleanup EXIT INT TERM
# A private, empty configuration: every start finds the same settings.
export HOME="$WORK" XDG_CONFIG_HOME="$WORK/config" XDG_RUNTIME_DIR="$WORK/runtime"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

# Other processes' load, said at the start and the end of each figure.
load() { echo "  load average: $(cut -d' ' -f1-3 /proc/loadavg)"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
# "median [min..max]" of the numbers on standard input.
summary() {
    sort -n | awk -v d="${1:-3}" '{ v[NR] = $1 }
        END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
              f = "%." d "f [%." d "f..%." d "f]"; printf f, m, v[1], v[NR] }'
}
# Field NAME of the "WHAT NAME median M min A max B" line of a report.
stat_of() { awk -v w="$1" -v n="$2" '$1 == w && $2 == n { printf "%s [%s..%s]", $4, $6, $8; exit }' "$3"; }

start_app() {
    "$APP" >/dev/null 2>&1 </dev/null &
    APP_PID=$!
}
start_bare() {
    "$BARE" app "$VIEW+$BARE_X+0" >/dev/null 2>&1 </dev/null &
    BARE_PID=$!
}

# 1. One selection pass at the view centre, 800 x 600.
BARE_US=$("$BARE" select 5000 | awk '/^bare_select_us/ { print $2 }')
# The result is read from the report, whatever the exit status says.
"$BENCH" --benchmark_filter='^BM_PickPass' --benchmark_min_time=1 --benchmark_format=json >"$WORK/bench.json" || true
OUR_US=$(awk -F': *' '/"real_time"/ { gsub(/[ ,]/, "", $2); printf "%.3f", $2; exit }' "$WORK/bench.json")
[ -n "$OUR_US" ] && [ -n "$BARE_US" ] || { echo "pick_compare: no selection-pass timing" >&2; exit 1; }
UNIT=$(awk -F'"' '/"time_unit"/ { print $4; exit }' "$WORK/bench.json")
[ "$UNIT" = us ] || { echo "pick_compare: unexpected time unit $UNIT" >&2; exit 1; }
echo "selection pass (us): bare $BARE_US  kestrova $OUR_US  ratio $(ratio "$OUR_US" "$BARE_US")"
load

# The bare window gets kestrova's view size, beside kestrova's frame.
start_app
SIZE=$("$BARE" viewsize Kestrova) || { echo "pick_compare: kestrova's view never showed" >&2; exit 1; }
VIEW=${SIZE% *}
BARE_X=$((${SIZE#* } + 40))

# 2. Click to highlight, both on screen, in turn.
LOAD_BEFORE=$(load)
start_bare
"$BARE" compare bare_pick Kestrova "$CLICKS" >"$WORK/compare" || { echo "pick_compare: clicks failed" >&2; exit 1; }
stop "$APP_PID" "$BARE_PID"
APP_PID=
BARE_PID=
echo "right click to highlight on screen ($CLICKS clicks each, in turn, view $VIEW):"
echo "  bare $(stat_of click_ms bare_pick "$WORK/compare")  kestrova $(stat_of click_ms Kestrova "$WORK/compare")"
echo "  ratio kestrova / bare per click: $(stat_of ratio B/A "$WORK/compare")  goal <= 1.5"
echo "$LOAD_BEFORE"
load

# 3. First click after start-up against later ones, fresh starts in turn.
LOAD_BEFORE=$(load)
: >"$WORK/bare.first"
: >"$WORK/app.first"
first_click() {
    "$BARE" first "$1" "$LATER" "$DELAY_MS" >"$WORK/first" || { echo "pick_compare: first click failed" >&2; exit 1; }
    awk -v name="$1" '/^first_ms/ { f = $2 } $1 == "later_ms" && $2 == name { l = $4 }
        END { printf "%s %s %s\n", f, l, f / l }' "$WORK/first" >>"$2"
}
i=0
while [ "$i" -lt "$ROUNDS" ]; do
    start_bare
    first_click bare_pick "$WORK/bare.first"
    stop "$BARE_PID"
    BARE_PID=
    start_app
    first_click Kestrova "$WORK/app.first"
    stop "$APP_PID"
    APP_PID=
    i=$((i + 1))
done
echo "first right click after start-up ($ROUNDS starts each, in turn, $DELAY_MS ms after the cube shows, then $LATER more):"
for row in "bare:$WORK/bare.first" "kestrova:$WORK/app.first"; do
    name=${row%%:*}
    file=${row#*:}
    echo "  $name first $(cut -d' ' -f1 "$file" | summary)  later $(cut -d' ' -f2 "$file" | summary)  first / later $(cut -d' ' -f3 "$file" | summary)"
done
echo "  goal: kestrova first / later <= 1.5"
echo "$LOAD_BEFORE"
load

# 4. Left drags, both on screen, in turn.
LOAD_BEFORE=$(load)
start_app
start_bare
: >"$WORK/drags"
i=0
while [ "$i" -lt "$DRAGS" ]; do
    line=
    for name in bare_pick Kestrova; do
        "$BARE" drag "$name" 125 8 >"$WORK/drag" || { echo "pick_compare: drag failed" >&2; exit 1; }
        line="$line $(awk '/^drag_frames/ { n = $3 } /^motion_to_frame_ms/ { m = $4 } END { printf "%s %s", n, m }' "$WORK/drag")"
    done
    echo "$line" >>"$WORK/drags"
    i=$((i + 1))
done
stop "$APP_PID" "$BARE_PID"
APP_PID=
BARE_PID=
echo "left drag at 125 Hz ($DRAGS drags of 125 moves each, in turn):"
echo "  bare moves with a frame $(awk '{ print $1 }' "$WORK/drags" | summary 0) of 125  move to frame $(awk '{ print $2 }' "$WORK/drags" | summary)"
echo "  kestrova moves with a frame $(awk '{ print $3 }' "$WORK/drags" | summary 0) of 125  move to frame $(awk '{ print $4 }' "$WORK/drags" | summary)"
echo "  ratio kestrova / bare per drag: $(awk '{ print $4 / $2 }' "$WORK/drags" | summary)"
echo "$LOAD_BEFORE"
load
