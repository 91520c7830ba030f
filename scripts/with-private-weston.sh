#!/bin/sh
# Runs a command on a Wayland compositor of its own: a headless weston
# (one output of 1280 x 1024 device pixels, OpenGL renderer, never idle,
# nothing read from weston.ini) on a socket in a
# private runtime directory (mode 0700), with WAYLAND_DISPLAY,
# XDG_RUNTIME_DIR and QT_QPA_PLATFORM=wayland set, DISPLAY unset (nothing
# falls back to X) and KESTROVA_ON_PRIVATE_WESTON=1. The headless output has
# no seat: no keyboard, no pointer, no window is ever active. --scale=N sets
# the output scale (the output then is 1280 / N x 1024 / N logical pixels).
# Exits with the command's status.
#
#   scripts/with-private-weston.sh [--scale=N] COMMAND [ARG...]
set -u
scale=1
case "${1:-}" in
--scale=*)
    scale=${1#--scale=}
    shift
    ;;
esac
dir=$(mktemp -d)
chmod 700 "$dir"
weston_pid=
cleanup() {
    if [ -n "$weston_pid" ] && kill "$weston_pid" 2>/dev/null; then
        # A compositor that has not ended 5 s after SIGTERM is killed.
        (sleep 5 && kill -KILL "$weston_pid") >/dev/null 2>&1 &
        watchdog=$!
        wait "$weston_pid" 2>/dev/null
        kill "$watchdog" 2>/dev/null
    fi
    rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

socket=kestrova-$$
XDG_RUNTIME_DIR=$dir weston --backend=headless-backend.so --socket="$socket" --use-gl --idle-time=0 \
    --width=$((1280 / scale)) --height=$((1024 / scale)) --scale="$scale" --no-config >"$dir/weston.log" 2>&1 &
weston_pid=$!
# The compositor takes clients once it listens on its socket: the socket
# file is there from bind(), a moment before listen(), and a client that
# connects in between is refused. A listening socket is flagged
# __SO_ACCEPTCON (00010000) in /proc/net/unix.
listening() {
    awk -v path="$dir/$socket" '$8 == path && $4 == "00010000" { found = 1 } END { exit !found }' /proc/net/unix
}
i=0
while ! listening; do
    i=$((i + 1))
    if [ $i -gt 400 ] || ! kill -0 "$weston_pid" 2>/dev/null; then
        echo "with-private-weston: weston did not start" >&2
        cat "$dir/weston.log" >&2
        exit 1
    fi
    sleep 0.05
done
unset DISPLAY
XDG_RUNTIME_DIR=$dir WAYLAND_DISPLAY=$socket QT_QPA_PLATFORM=wayland KESTROVA_ON_PRIVATE_WESTON=1 "$@"
