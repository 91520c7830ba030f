#!/bin/sh
# Runs a command on an X server of its own (Xvfb, one 1280 x 1024 x 24
# screen, or $KESTROVA_XVFB_SCREEN as WxHxD; -displayfd picks a free display), with DISPLAY set and
# KESTROVA_ON_PRIVATE_XVFB=1 so that a script can tell it already runs
# there. Windows of commands run side by side never overlap (an overlap
# exposes windows and adds paints), and nothing is ever drawn on a display
# somebody is working on. Exits with the command's status.
#
#   scripts/with-private-xvfb.sh COMMAND [ARG...]
set -u
dir=$(mktemp -d)
xvfb=
cleanup() {
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
    rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

Xvfb -displayfd 3 -screen 0 "${KESTROVA_XVFB_SCREEN:-1280x1024x24}" -nolisten tcp -noreset 3>"$dir/display" 2>"$dir/xvfb.log" &
xvfb=$!
i=0
while [ ! -s "$dir/display" ]; do
    i=$((i + 1))
    if [ $i -gt 400 ] || ! kill -0 "$xvfb" 2>/dev/null; then
        echo "with-private-xvfb: Xvfb did not start" >&2
        cat "$dir/xvfb.log" >&2
        exit 1
    fi
    sleep 0.05
done
unset WAYLAND_DISPLAY
DISPLAY=:$(head -n1 "$dir/display") QT_QPA_PLATFORM=xcb KESTROVA_ON_PRIVATE_XVFB=1 "$@"
