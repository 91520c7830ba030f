#!/usr/bin/env bash
# kestrova.exe under wine against the bare Win32 + WGL program of
# bench/win32/BareWin32.cpp (the same window, menus, accelerators, toolbar,
# status bar and scene, nothing else: the physical floor), on a private
# Xvfb, each in a private copy of the tests' wine prefix with a wineserver
# kept running for the rounds, so that neither pays for wine's own start
# more than the other.
#
#   bench/win32_compare.sh [WINDOWS_BUILD_DIR] [ROUNDS] [CLICKS] [IDLE_RUNS]
#
# Defaults: build-windows 11 20 3. Figures, each the median [min..max]:
#  - exec to first frame, ms: ROUNDS rounds of the two in turn after one
#    unmeasured run each; both print "first-frame <ns>" at their first
#    buffer swap (KESTROVA_FIRST_FRAME=close, which then closes them); and
#    the per-round ratio kestrova / bare. Goal: at most 1.1;
#  - right click to highlighted pixel on screen, ms: both windows side by
#    side, clicked in turn CLICKS times each by build/bench/bare_pick
#    (the Linux build's click driver: XTest input, the X screen read back),
#    on Mesa's own opengl32.dll, through which a child window's picture
#    reaches the screen under Debian's wine (wine's own path leaves it in
#    the back buffer); and the per-click ratio kestrova / bare. Goal: at
#    most 1.2;
#  - CPU ticks (100 a second) of the program's process, and of every
#    process of its prefix (the wineserver and wine's services too), in the
#    5 s after the first frame and 3 s of settling (IDLE_RUNS runs). Goal:
#    0 for the program.
# KESTROVA_LINUX_BUILD names the Linux build with bench/bare_pick (default
# build).
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
if [[ -z ${KESTROVA_ON_PRIVATE_XVFB:-} ]]; then
    KESTROVA_XVFB_SCREEN=${KESTROVA_XVFB_SCREEN:-1800x900x24} exec "$ROOT/scripts/with-private-xvfb.sh" bash "$0" "$@"
fi

BUILD=$(cd "${1:-$ROOT/build-windows}" && pwd)
ROUNDS=${2:-11}
CLICKS=${3:-20}
IDLE_RUNS=${4:-3}
APP=$BUILD/app/kestrova.exe
BARE=$BUILD/bench/bare_win32.exe
DRIVER=${KESTROVA_LINUX_BUILD:-$ROOT/build}/bench/bare_pick
MESA=$(grep -s '^KESTROVA_MESA_WGL_DIR:' "$BUILD/CMakeCache.txt" | cut -d= -f2- || true)
for f in "$APP" "$BARE" "$DRIVER"; do
    [[ -x $f || -f $f ]] || { echo "win32_compare: $f is not built" >&2; exit 1; }
done
BASE=$BUILD/wine-prefix
"$ROOT/scripts/wine-prefix.sh" ensure "$BASE"

export WINEDEBUG=-all
PREFIXES=()
PIDS=()
cleanup() {
    local p
    for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null || true; done
    for p in "${PREFIXES[@]}"; do
        "$ROOT/scripts/wine-prefix.sh" stop "$p"
        rm -rf "$p"
    done
}
trap cleanup EXIT

# A private prefix in variable $1 (Mesa's DLLs in it with $2), with a
# server that stays up until the clean-up (not in a subshell: the clean-up
# must know it).
private_prefix() {
    local p
    p=$("$ROOT/scripts/wine-prefix.sh" clone "$BASE" "${2:-}")
    PREFIXES+=("$p")
    WINEPREFIX=$p wineserver -p >/dev/null 2>&1 || true
    printf -v "$1" '%s' "$p"
}

stats() { # values on standard input -> "median [min..max]"
    sort -g | awk '{v[NR] = $1} END {
        if (NR == 0) { print "-"; exit }
        m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        printf "%.3f [%.3f..%.3f]\n", m, v[1], v[NR] }'
}

load() { cut -d' ' -f1-3 /proc/loadavg; }

# exec -> first frame, ms, of one run of $2 in prefix $1.
first_frame() {
    local start out frame
    start=$(date +%s%N)
    out=$(cd "$(dirname "$2")" && WINEPREFIX=$1 WINEDLLOVERRIDES="mscoree=;mshtml=" KESTROVA_FIRST_FRAME=close \
        timeout 60 wine "$2" 2>/dev/null | tr -d '\r' || true)
    frame=$(awk '/^first-frame /{print $2; exit}' <<<"$out")
    [[ -n $frame ]] || { echo "win32_compare: $(basename "$2") showed no frame" >&2; return 1; }
    echo "$(((frame - start) / 1000)) 1000" | awk '{printf "%.1f\n", $1 / $2}'
}

echo "== exec to first frame ($ROUNDS rounds; load $(load))"
private_prefix P
first_frame "$P" "$APP" >/dev/null
first_frame "$P" "$BARE" >/dev/null
: >"$BUILD/win32_compare.app" >"$BUILD/win32_compare.bare" >"$BUILD/win32_compare.ratio"
for ((r = 0; r < ROUNDS; r++)); do
    a=$(first_frame "$P" "$APP")
    b=$(first_frame "$P" "$BARE")
    echo "$a" >>"$BUILD/win32_compare.app"
    echo "$b" >>"$BUILD/win32_compare.bare"
    awk -v a="$a" -v b="$b" 'BEGIN {printf "%.4f\n", a / b}' >>"$BUILD/win32_compare.ratio"
done
echo "kestrova.exe  $(stats <"$BUILD/win32_compare.app") ms"
echo "bare_win32    $(stats <"$BUILD/win32_compare.bare") ms"
echo "kestrova / bare per round $(stats <"$BUILD/win32_compare.ratio")  (load $(load))"

ticks() { awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null || echo 0; }

# CPU ticks so far of every process running in prefix $1: the program,
# the wineserver and wine's own services.
prefix_ticks() {
    local pid total=0
    for pid in $(pgrep -f . || true); do
        if tr '\0' '\n' 2>/dev/null <"/proc/$pid/environ" | grep -qx "WINEPREFIX=$1"; then
            total=$((total + $(ticks "$pid")))
        fi
    done
    echo "$total"
}

echo "== idle CPU after the first frame ($IDLE_RUNS runs each; load $(load))"
for prog in "$APP" "$BARE"; do
    : >"$BUILD/win32_compare.idle"
    for ((r = 0; r < IDLE_RUNS; r++)); do
        private_prefix Q
        # wine becomes the program's process (its pid stays the job's).
        (cd "$(dirname "$prog")" && WINEPREFIX=$Q WINEDLLOVERRIDES="mscoree=;mshtml=" KESTROVA_FIRST_FRAME=1 \
            exec wine "$prog" >"$BUILD/win32_compare.out" 2>/dev/null) &
        pid=$!
        PIDS+=("$pid")
        for ((i = 0; i < 600; i++)); do
            grep -q first-frame "$BUILD/win32_compare.out" 2>/dev/null && break
            sleep 0.05
        done
        # Wine's own services of a new prefix settle within seconds.
        sleep 3
        p0=$(ticks "$pid")
        a0=$(prefix_ticks "$Q")
        sleep 5
        echo "$(($(ticks "$pid") - p0)) $(($(prefix_ticks "$Q") - a0))" >>"$BUILD/win32_compare.idle"
        WINEPREFIX=$Q wineserver -k 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    echo "$(basename "$prog"): its process's ticks $(cut -d' ' -f1 "$BUILD/win32_compare.idle" | stats)," \
        "all of its prefix's $(cut -d' ' -f2 "$BUILD/win32_compare.idle" | stats)"
done

echo "== right click to highlight on screen ($CLICKS clicks each, Mesa's opengl32.dll; load $(load))"
if [[ -z $MESA || ! -f $MESA/opengl32.dll ]]; then
    echo "win32_compare: no Mesa opengl32.dll (scripts/build-mesa-wgl.sh); skipped" >&2
    exit 0
fi
private_prefix M "$MESA"
for prog in "$BARE" "$APP"; do
    (cd "$(dirname "$prog")" && WINEPREFIX=$M WINEDLLOVERRIDES="mscoree=;mshtml=;opengl32=n" exec wine "$prog" \
        >/dev/null 2>&1) &
    PIDS+=($!)
done
# Side by side: the bare window at the left edge, kestrova's beside it.
for name in bare_win32 " - Kestrova"; do
    for ((i = 0; i < 200; i++)); do
        id=$(xdotool search --onlyvisible --name "$name" 2>/dev/null | head -1 || true)
        [[ -n $id ]] && break
        sleep 0.05
    done
    [[ -n $id ]] || { echo "win32_compare: no window titled like $name" >&2; exit 1; }
    if [[ $name == " - Kestrova" ]]; then xdotool windowmove "$id" 900 0; else xdotool windowmove "$id" 0 0; fi
done
sleep 1
"$DRIVER" compare bare_win32 " - Kestrova" "$CLICKS"
echo "(load $(load))"
