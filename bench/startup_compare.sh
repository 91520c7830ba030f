#!/bin/sh
# Start-up of kestrova against three yardsticks, under a private Xvfb:
#  - "scene": a bare Qt main window (bench/StartupBaseline.cpp) doing the
#    same interface work as kestrova (the same menus with their shortcuts,
#    the same icon buttons and status panes, a translator, a settings read)
#    around an OpenGL child that draws a scene like kestrova's: the
#    toolkit's floor;
#  - "clear": the same window whose OpenGL child only clears;
#  - "glx": the bare Xlib/GLX program of bench/BarePick.cpp drawing the
#    same scene, with no toolkit at all: the physical floor.
#
#   bench/startup_compare.sh [BUILD_DIR] [ROUNDS] [IR_RUNS] [IDLE_RUNS]
#
# Defaults: build 21 3 3 (IR_RUNS 0 skips the instruction counts, IDLE_RUNS 0 the memory and idle figures). KESTROVA_APP names another kestrova binary to
# measure (an older build, say) with the same yardsticks; KESTROVA_BEFORE names a second one, "before", measured
# in the same rounds beside it, for before-and-after figures whose per-round ratios share their rounds. Figures:
#  - exec to first frame shown, in ms: ROUNDS rounds, each running the four
#    programs once in turn after one unmeasured run of each (warm caches);
#    each program's median [min..max], and the median [min..max] of the
#    per-round ratios kestrova / yardstick. Every program prints
#    "first-frame <ns>" at its first buffer swap (KESTROVA_FIRST_FRAME).
#    about 1.0 (the bare Qt window's first frame) is accepted;
#  - resident memory one second after the first frame (KiB) and CPU used in
#    the 5 seconds after that (clock ticks): the median and the largest of
#    IDLE_RUNS runs each. Goal: idle ticks 0, memory as before;
#  - instructions of a whole run to the first frame and a clean exit, under
#    valgrind --tool=callgrind: IR_RUNS runs each, in turn, with a fixed
#    number of rasteriser threads (LP_NUM_THREADS, default 4) and a shader
#    cache warmed by one unmeasured run of each under callgrind (its CPU
#    model differs from the real one, and so do the cached shaders); the
#    median [min..max] of each, and ratios of the medians.
# All programs share one private configuration and one private shader
# cache, so no earlier run elsewhere changes what they find.
set -eu

# Everything runs on an X server of its own.
if [ -z "${KESTROVA_ON_PRIVATE_XVFB:-}" ]; then
    exec "$(dirname "$0")/../scripts/with-private-xvfb.sh" sh "$0" "$@"
fi

BUILD=${1:-build}
ROUNDS=${2:-21}
IR_RUNS=${3:-3}
IDLE_RUNS=${4:-3}
APP=${KESTROVA_APP:-$BUILD/app/kestrova}
BASE="$BUILD/bench/startup_baseline"
GLX="$BUILD/bench/bare_pick"
BEFORE=${KESTROVA_BEFORE:-}
for f in "$APP" "$BASE" "$GLX" ${BEFORE:+"$BEFORE"}; do
    [ -x "$f" ] || { echo "startup_compare: $f is not built" >&2; exit 1; }
done

WORK=$(mktemp -d)
CHILD_PID=
cleanup() {
    [ -n "$CHILD_PID" ] && kill "$CHILD_PID" 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT INT TERM
export HOME="$WORK" XDG_CONFIG_HOME="$WORK/config" XDG_RUNTIME_DIR="$WORK/runtime" XDG_CACHE_HOME="$WORK/cache"
export MESA_SHADER_CACHE_DIR="$WORK/cache/mesa"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR" "$MESA_SHADER_CACHE_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

# Becomes one of the programs, by its name: run it in a subshell or in the
# background, where its process id is then the program's own.
exec_program() {
    case $1 in
        kestrova) exec "$APP" ;;
        before) exec "$BEFORE" ;;
        scene) exec "$BASE" ;;
        clear) exec "$BASE" --clear ;;
        glx) exec "$GLX" app ;;
    esac
}
# The measured ones first, then the yardsticks.
MEASURED="kestrova${BEFORE:+ before}"
PROGRAMS="$MEASURED scene clear glx"

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
median() { sort -n | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# "median [min..max]" of the numbers on standard input, with DIGITS decimals.
summary() {
    sort -n | awk -v d="${1:-1}" '{ v[NR] = $1 }
        END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
              f = "%." d "f [%." d "f..%." d "f]"; printf f, m, v[1], v[NR] }'
}

# Milliseconds from launch to the first frame of one run that then ends.
time_to_first_frame() {
    start=$(date +%s%N)
    (KESTROVA_FIRST_FRAME=close exec_program "$1") >"$WORK/out" 2>/dev/null </dev/null || true
    frame=$(awk '/^first-frame / { print $2; exit }' "$WORK/out")
    [ -n "$frame" ] || { echo "startup_compare: $1 showed no frame" >&2; exit 1; }
    awk -v a="$start" -v b="$frame" 'BEGIN { printf "%.3f\n", (b - a) / 1e6 }'
}

# Other processes' load, said beside each figure: the ratios hold up under it, the milliseconds do not.
load() { echo "  load average $1: $(cut -d' ' -f1-3 /proc/loadavg)"; }
LOAD_BEFORE=$(load before)
for p in $PROGRAMS; do time_to_first_frame "$p" >/dev/null; done
: >"$WORK/rounds"
i=0
while [ "$i" -lt "$ROUNDS" ]; do
    line=
    for p in $PROGRAMS; do line="$line $(time_to_first_frame "$p")"; done
    echo "$line" >>"$WORK/rounds"
    i=$((i + 1))
done
echo "exec to first frame ($ROUNDS rounds, ms):"
n=1
for p in $PROGRAMS; do
    printf "  %-9s %s" "$p" "$(awk -v k="$n" '{ print $k }' "$WORK/rounds" | summary 1)"
    m=1
    for q in $MEASURED; do
        [ "$m" -lt "$n" ] && printf "   %s / %s per round %s" "$q" "$p" "$(awk -v a="$m" -v k="$n" '{ print $a / $k }' "$WORK/rounds" | summary 3)"
        m=$((m + 1))
    done
    echo
    n=$((n + 1))
done
echo "$LOAD_BEFORE"
load after
echo "  accepted: kestrova / scene about 1.0"

# Resident memory after start-up and CPU while idle.
idle_figures() {
    KESTROVA_FIRST_FRAME=print exec_program "$1" >"$WORK/out" 2>/dev/null </dev/null &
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
# IDLE_RUNS 0 skips them.
if [ "$IDLE_RUNS" -gt 0 ]; then
    LOAD_BEFORE=$(load before)
    : >"$WORK/idle"
    i=0
    while [ "$i" -lt "$IDLE_RUNS" ]; do
        for p in $PROGRAMS; do echo "$p $(idle_figures "$p")" >>"$WORK/idle"; done
        i=$((i + 1))
    done
    echo "resident 1 s after the first frame (KiB) and CPU in the 5 s after ($(getconf CLK_TCK) ticks/s), median and max of $IDLE_RUNS:"
    for p in $PROGRAMS; do
        rss=$(awk -v p="$p" '$1 == p { print $2 }' "$WORK/idle" | median)
        rss_max=$(awk -v p="$p" '$1 == p { print $2 }' "$WORK/idle" | sort -n | tail -n1)
        ticks=$(awk -v p="$p" '$1 == p { print $3 }' "$WORK/idle" | median)
        ticks_max=$(awk -v p="$p" '$1 == p { print $3 }' "$WORK/idle" | sort -n | tail -n1)
        printf "  %-9s resident %s (max %s)  idle ticks %s (max %s)\n" "$p" "$rss" "$rss_max" "$ticks" "$ticks_max"
    done
    echo "$LOAD_BEFORE"
    load after
    echo "  goal: kestrova idle ticks 0"
fi

# Whole-process instruction counts, launch to exit.
[ "$IR_RUNS" -gt 0 ] || exit 0
if ! command -v valgrind >/dev/null 2>&1; then
    echo "instructions: valgrind not installed, skipped"
    exit 0
fi
export LP_NUM_THREADS="${LP_NUM_THREADS:-4}"
# valgrind runs the program itself, not a shell function.
program_command() {
    case $1 in
        kestrova) echo "$APP" ;;
        before) echo "$BEFORE" ;;
        scene) echo "$BASE" ;;
        clear) echo "$BASE --clear" ;;
        glx) echo "$GLX app" ;;
    esac
}
instructions() {
    rm -f "$WORK/callgrind.out"
    # shellcheck disable=SC2046  # the command splits into program and argument
    KESTROVA_FIRST_FRAME=close LIBGL_ALWAYS_SOFTWARE=1 valgrind --tool=callgrind \
        --callgrind-out-file="$WORK/callgrind.out" $(program_command "$1") >"$WORK/out" 2>"$WORK/valgrind.log" </dev/null || true
    awk '/^(summary|totals):/ { print $2; exit }' "$WORK/callgrind.out" 2>/dev/null
}
for p in $PROGRAMS; do instructions "$p" >/dev/null; done
LOAD_BEFORE=$(load before)
: >"$WORK/ir"
i=0
while [ "$i" -lt "$IR_RUNS" ]; do
    for p in $PROGRAMS; do
        ir=$(instructions "$p")
        [ -n "$ir" ] || { echo "startup_compare: no callgrind totals for $p" >&2; exit 1; }
        echo "$p $ir" >>"$WORK/ir"
    done
    i=$((i + 1))
done
echo "instructions, launch to exit ($IR_RUNS runs each, LP_NUM_THREADS=$LP_NUM_THREADS, warm shader cache):"
for p in $PROGRAMS; do
    ir=$(awk -v p="$p" '$1 == p { print $2 }' "$WORK/ir" | median)
    printf "  %-9s %s" "$p" "$(awk -v p="$p" '$1 == p { print $2 }' "$WORK/ir" | summary 0)"
    for q in $MEASURED; do
        [ "$q" = "$p" ] && break
        printf "   %s / %s %s" "$q" "$p" "$(ratio "$(awk -v q="$q" '$1 == q { print $2 }' "$WORK/ir" | median)" "$ir")"
    done
    echo
done
echo "$LOAD_BEFORE"
load after
echo "  goal: kestrova / scene <= 1.0"
