#!/usr/bin/env bash
# kestrova.exe under wine, on this X display, driven by real input (XTest
# through xdotool) and checked on the screen: the view shows the cube; a
# left drag turns it; a right click on it picks (the highlight changes the
# picture again); Alt+F4 ends the program with status 0. Runs on Mesa's
# opengl32.dll (wine-run.sh --mesa), since Debian 12's wine shows no child
# window's OpenGL picture (see scripts/build-mesa-wgl.sh).
#
#   with-private-xvfb.sh kestrova_e2e_test.sh KESTROVA_EXE
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
exe=$1
work=$(mktemp -d)

"$ROOT/scripts/wine-run.sh" --mesa "$exe" >"$work/program.log" 2>&1 &
run=$!
stop_program() {
    local status=$?
    kill "$run" 2>/dev/null || true
    wait "$run" 2>/dev/null || true
    rm -rf "$work"
    exit "$status"
}
trap stop_program EXIT

fail() {
    echo "kestrova_e2e_test: $*" >&2
    echo "kestrova_e2e_test: the program said: $(cat "$work/program.log")" >&2
    exit 1
}

window=$(timeout 60 xdotool search --sync --onlyvisible --name ' - Kestrova$' 2>/dev/null | head -n1) ||
    fail "no main window within 60 s"
# No window manager gives it the keyboard.
xdotool windowfocus --sync "$window"
eval "$(xdotool getwindowgeometry --shell "$window")"
# The view fills the window between the bars: its middle is the window's.
cx=$((X + WIDTH / 2))
cy=$((Y + HEIGHT / 2))
region="200x200+$((cx - 100))+$((cy - 100))"

pixel() {
    import -window root -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null | grep -o '#[0-9A-F]\{6\}' | head -n1 || true
}
shot() {
    import -window root -crop "$region" +repage "$work/$1.png"
}
# Pixels that differ between two shots.
differing() {
    compare -metric AE "$work/$1.png" "$work/$2.png" null: 2>&1 || true
}
# Waits up to 10 s for the view's middle to differ from shot $1 by more than
# a few pixels, and keeps it as shot $2.
wait_for_change() {
    local deadline=$((SECONDS + 10)) count
    while ((SECONDS < deadline)); do
        shot "$2"
        count=$(differing "$1" "$2")
        ((${count%%.*} > 50)) && return 0
        sleep 0.1
    done
    fail "$3 changed nothing on the screen (${count:-0} pixels)"
}

# The cube's front face covers the middle of the view; the corners of the
# view's middle region are background.
deadline=$((SECONDS + 30))
until [[ $(pixel "$cx" "$cy") != '#000000' && -n $(pixel "$cx" "$cy") ]]; do
    ((SECONDS < deadline)) || fail "the view's middle stays $(pixel "$cx" "$cy"): no cube on the screen"
    sleep 0.1
done
[[ $(pixel $((cx - 95)) $((cy - 95))) == '#000000' ]] || fail "the view's background is not black"
shot start

xdotool mousemove --sync "$cx" "$cy" mousedown 1
for step in 1 2 3 4 5 6 7 8; do
    xdotool mousemove --sync $((cx + step * 10)) $((cy + step * 4))
done
xdotool mouseup 1
wait_for_change start turned "a left drag"

# The face under the middle, picked, is drawn highlighted.
xdotool mousemove --sync "$cx" "$cy" click 3
wait_for_change turned picked "a right click on the cube"

xdotool key --window "$window" alt+F4
deadline=$((SECONDS + 30))
while kill -0 "$run" 2>/dev/null; do
    ((SECONDS < deadline)) || fail "Alt+F4 did not end the program within 30 s"
    sleep 0.1
done
status=0
wait "$run" || status=$?
((status == 0)) || fail "the program ended with status $status"
