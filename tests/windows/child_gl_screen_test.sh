#!/usr/bin/env bash
# What the end-to-end screen checks stand on: under wine with Mesa's
# opengl32.dll (wine-run.sh --mesa), a child window's OpenGL picture reaches
# the X screen. Runs ChildGlProbe.exe on this display and waits for its red
# child over its blue parent, read back from the X server.
#
#   with-private-xvfb.sh child_gl_screen_test.sh PROBE_EXE [wine-run.sh option...]
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
probe=$1
shift

pixel() {
    import -window root -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null | grep -o '#[0-9A-F]\{6\}' | head -n1 || true
}

"$ROOT/scripts/wine-run.sh" --private "$@" "$probe" &
run=$!
stop_probe() {
    local status=$?
    kill "$run" 2>/dev/null || true
    wait "$run" 2>/dev/null || true
    exit "$status"
}
trap stop_probe EXIT

# The parent at (0,0), 320 x 240; the child at (40,40), 160 x 120.
child= parent=
deadline=$((SECONDS + 30))
while ((SECONDS < deadline)); do
    child=$(pixel 120 100)
    parent=$(pixel 10 10)
    [[ $child == '#FF0000' && $parent == '#0000FF' ]] && exit 0
    kill -0 "$run" 2>/dev/null || break
    sleep 0.1
done
echo "child_gl_screen_test: the screen shows $child in the child (red #FF0000 expected) and $parent in the parent (blue #0000FF expected)" >&2
exit 1
