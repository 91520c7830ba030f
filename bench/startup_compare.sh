#!/bin/sh
# Start-up of kestrova against a bare Qt window (bench/StartupBaseline.cpp:
# menu bar, toolbar, status bar, OpenGL child window) under a private Xvfb.
# Two baselines: "scene" draws a scene like kestrova's, so the software
# renderer's start-up (shader compilation, LLVM pages) is on both sides and
# the ratio is the application shell's; "clear" only clears the window.
#
#   bench/startup_compare.sh [BUILD_DIR] [RUNS]
#
# Figures, each as kestrova, baseline and their ratio or difference:
#  - time from launch to the first frame shown (median of RUNS launches,
#    alternating the two programs). Both print "first-frame <ns>" at their
#    first SwapBuffers when KESTROVA_FIRST_FRAME is set (goal: ratio <= 1.15);
#  - instructions of a whole run to the first frame and a clean exit, under
#    valgrind --tool=callgrind (same goal);
#  - resident memory one second after the first frame (goal: at most
#    baseline + 10 MiB);
#  - CPU time used while idle for 5 seconds after that (goal: none).
set -eu

# Everything runs on an X server of its own.
if [ -z "${KESTROVA_ON_PRIVATE_XVFB:-}" ]; then
    exec "$(dirname "$0")/../scripts/with-private-xvfb.sh" sh "$0" "$@"
fi

BUILD=${1:-build}
RUNS=${2:-15}
APP="$BUILD/app/kestrova"
BASE="$BUILD/bench/startup_baseline"
for f in "$APP" "$BASE"; do
    [ -x "$f" ] || { echo "startup_compare: $f is not built" >&2; exit 1; }
done

WORK=$(mktemp -d)
CHILD_PID=
cleanup() {
    [ -n "$CHILD_PID" ] && kill "$CHILD_PID" 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT INT TERM
# A private, empty configuration: the settings file is the same every run.
export XDG_CONFIG_HOME="$WORK/config"
export XDG_RUNTIME_DIR="$WORK/runtime"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Milliseconds from launch to the first frame of one run that then closes.
# $1 the program, $2 an optional argument.
time_to_first_frame() {
    start=$(date +%s%N)
    KESTROVA_FIRST_FRAME=close "$1" ${2:+"$2"} >"$WORK/out" 2>/dev/null </dev/null
    frame=$(awk '/^first-frame / { print $2; exit }' "$WORK/out")
    [ -n "$frame" ] || { echo "startup_compare: $1 showed no frame" >&2; exit 1; }
    awk -v a="$start" -v b="$frame" 'BEGIN { printf "%.3f\n", (b - a) / 1e6 }'
}

# One warm-up run each, so all start with the same caches.
time_to_first_frame "$APP" >/dev/null
time_to_first_frame "$BASE" >/dev/null
: >"$WORK/app.ms"
: >"$WORK/scene.ms"
: >"$WORK/clear.ms"
i=0
while [ "$i" -lt "$RUNS" ]; do
    time_to_first_frame "$APP" >>"$WORK/app.ms"
    time_to_first_frame "$BASE" >>"$WORK/scene.ms"
    time_to_first_frame "$BASE" --clear >>"$WORK/clear.ms"
    i=$((i + 1))
done
APP_MS=$(median <"$WORK/app.ms")
SCENE_MS=$(median <"$WORK/scene.ms")
CLEAR_MS=$(median <"$WORK/clear.ms")
echo "first frame (median of $RUNS, ms): kestrova $APP_MS  scene $SCENE_MS (ratio $(ratio "$APP_MS" "$SCENE_MS"))  clear $CLEAR_MS (ratio $(ratio "$APP_MS" "$CLEAR_MS"))  goal <= 1.15"

# Resident memory after start-up and CPU while idle.
idle_figures() {
    KESTROVA_FIRST_FRAME=print "$1" ${2:+"$2"} >"$WORK/out" 2>/dev/null </dev/null &
    CHILD_PID=$!
    for _ in $(seq 200); do
        grep -q '^first-frame ' "$WORK/out" 2>/dev/null && break
        sleep 0.05
    done
    sleep 1
    rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$CHILD_PID/status")
    # utime and stime (fields 14 and 15; the name in field 2 has no spaces here).
    t0=$(awk '{ print $14 + $15 }' "/proc/$CHILD_PID/stat")
    sleep 5
    t1=$(awk '{ print $14 + $15 }' "/proc/$CHILD_PID/stat")
    kill "$CHILD_PID" 2>/dev/null || true
    wait "$CHILD_PID" 2>/dev/null || true
    CHILD_PID=
    echo "$rss $((t1 - t0))"
}
set -- $(idle_figures "$APP")
APP_RSS=$1
APP_IDLE=$2
set -- $(idle_figures "$BASE")
SCENE_RSS=$1
SCENE_IDLE=$2
set -- $(idle_figures "$BASE" --clear)
CLEAR_RSS=$1
CLEAR_IDLE=$2
TICK=$(getconf CLK_TCK)
echo "resident after start-up (KiB): kestrova $APP_RSS  scene $SCENE_RSS (+$((APP_RSS - SCENE_RSS)))  clear $CLEAR_RSS (+$((APP_RSS - CLEAR_RSS)))  goal <= +10240"
echo "CPU while idle 5 s (1/$TICK s ticks): kestrova $APP_IDLE  scene $SCENE_IDLE  clear $CLEAR_IDLE  goal 0"

# Whole-process instruction counts, launch to exit.
if command -v valgrind >/dev/null 2>&1; then
    instructions() {
        KESTROVA_FIRST_FRAME=close LIBGL_ALWAYS_SOFTWARE=1 valgrind --tool=callgrind \
            --callgrind-out-file="$WORK/callgrind.out" "$1" ${2:+"$2"} >"$WORK/out" 2>"$WORK/valgrind.log" </dev/null || true
        awk '/^(summary|totals):/ { print $2; exit }' "$WORK/callgrind.out"
    }
    APP_IR=$(instructions "$APP")
    SCENE_IR=$(instructions "$BASE")
    CLEAR_IR=$(instructions "$BASE" --clear)
    if [ -n "$APP_IR" ] && [ -n "$SCENE_IR" ] && [ -n "$CLEAR_IR" ]; then
        echo "instructions, launch to exit: kestrova $APP_IR  scene $SCENE_IR (ratio $(ratio "$APP_IR" "$SCENE_IR"))  clear $CLEAR_IR (ratio $(ratio "$APP_IR" "$CLEAR_IR"))  goal <= 1.15"
    else
        echo "startup_compare: no callgrind totals" >&2
    fi
else
    echo "instructions: valgrind not installed, skipped"
fi
