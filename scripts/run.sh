#!/usr/bin/env bash
# Builds Kestrova and starts it on your display; arguments go to the
# application (e.g. a file to open). Without a display (neither DISPLAY nor
# WAYLAND_DISPLAY set) it runs the application under Xvfb, saves a
# screenshot once the view has painted, and stops it again. The screenshot
# goes to $KESTROVA_SCREENSHOT (default: kestrova-screenshot.png in the
# build directory). The environment of setup.sh applies.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_DIR=${KESTROVA_BUILD_DIR:-$ROOT/build}
BINARY=$BUILD_DIR/app/kestrova

SCREENSHOT=${KESTROVA_SCREENSHOT:-$BUILD_DIR/kestrova-screenshot.png}

# True unless every display named is local and has no socket to connect
# to (one on another host is taken to be there).
display_there() {
    if [[ -n ${WAYLAND_DISPLAY:-} ]]; then
        local socket=$WAYLAND_DISPLAY
        [[ $socket == /* ]] || socket=${XDG_RUNTIME_DIR:-/nonexistent}/$socket
        [[ -S $socket ]] && return 0
    fi
    if [[ -n ${DISPLAY:-} ]]; then
        [[ $DISPLAY =~ ^(unix)?:([0-9]+)(\.[0-9]+)?$ ]] || return 0
        [[ -S /tmp/.X11-unix/X${BASH_REMATCH[2]} ]] && return 0
    fi
    return 1
}

if [[ -z ${KESTROVA_ON_PRIVATE_XVFB:-} ]]; then
    "$ROOT/scripts/setup.sh"
    if [[ -n ${DISPLAY:-} || -n ${WAYLAND_DISPLAY:-} ]]; then
        # The application says what an installed copy can do; this script
        # has one more way.
        if ! display_there; then
            named=()
            [[ -n ${DISPLAY:-} ]] && named+=("DISPLAY=$DISPLAY")
            [[ -n ${WAYLAND_DISPLAY:-} ]] && named+=("WAYLAND_DISPLAY=$WAYLAND_DISPLAY")
            echo "scripts/run.sh: 表示先 (${named[*]}) が見当たりません。画面のない環境では DISPLAY と WAYLAND_DISPLAY を外して実行すると、Xvfb の上で起動して画面写真を残します。" >&2
        fi
        exec "$BINARY" "$@"
    fi
    echo "No display (DISPLAY and WAYLAND_DISPLAY unset): running under Xvfb; screenshot goes to $SCREENSHOT"
    exec "$ROOT/scripts/with-private-xvfb.sh" bash "$ROOT/scripts/run.sh" "$@"
fi

app_pid=
cleanup() {
    if [[ -n $app_pid ]]; then kill "$app_pid" 2>/dev/null; wait "$app_pid" 2>/dev/null || true; fi
}
trap cleanup EXIT

"$BINARY" "$@" &
app_pid=$!

# The view's native window carries the name of its class.
view=
for _ in $(seq 200); do
    if ! kill -0 "$app_pid" 2>/dev/null; then
        wait "$app_pid" && status=0 || status=$?
        app_pid=
        echo "Kestrova ended before showing its view (exit status $status)" >&2
        exit 1
    fi
    view=$(xwininfo -root -tree 2>/dev/null | awk '/"(CKestrovaView|COpenGLTrackView|COpenGLBaseView)"/ {print $1; exit}')
    [[ -n $view ]] && break
    sleep 0.1
done
if [[ -z $view ]]; then
    echo "Kestrova showed no view within 20 s" >&2
    exit 1
fi

# Painted: some pixel of the view, read back from the screen, is no longer black.
geometry=$(xwininfo -id "$view" | awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF}
    /Width:/ {w = $NF} /Height:/ {h = $NF} END {printf "%dx%d+%d+%d", w, h, x, y}')
painted=0
for _ in $(seq 50); do
    if import -display "$DISPLAY" -window root -crop "$geometry" -depth 8 rgb:- 2>/dev/null |
        od -An -tu1 -v | awk '{for (i = 1; i <= NF; ++i) if ($i > 64) found = 1} END {exit !found}'; then
        painted=1
        break
    fi
    sleep 0.2
done
[[ $painted == 1 ]] || echo "The view stayed black; saving the screenshot anyway" >&2

import -display "$DISPLAY" -window root "$SCREENSHOT"
echo "Screenshot: $SCREENSHOT"
