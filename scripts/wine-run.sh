#!/usr/bin/env bash
# Runs a Windows program of the build under wine in the tests' prefix
# ($KESTROVA_WINEPREFIX, made on first use by wine-prefix.sh), quietly and
# offline (no wine debug channels, no downloads of .NET or Gecko), and exits
# with its status. The Windows build's ctest starts its test programs
# through this (the toolchain's CMAKE_CROSSCOMPILING_EMULATOR).
#
#   scripts/wine-run.sh [--private] [--mesa] PROGRAM [ARG...]
#
#   --private  run in a private copy of the prefix with a wineserver of its
#              own, removed afterwards: for a program with windows (each on
#              its own X display) or settings of its own. Without it, runs
#              share the prefix and one wineserver, kept for 30 s after the
#              last run ends so that the next one starts fast.
#   --mesa     in a private copy with Mesa's opengl32.dll (build-mesa-wgl.sh)
#              in place of wine's, for checks of what reaches the screen.
#
#   KESTROVA_WINEPREFIX    the tests' prefix (required)
#   KESTROVA_MESA_WGL_DIR  Mesa's DLLs (for --mesa)
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
private=0
mesa=0
while (($#)); do
    case $1 in
    --private) private=1 ;;
    --mesa) private=1 mesa=1 ;;
    *) break ;;
    esac
    shift
done
if [[ -z ${KESTROVA_WINEPREFIX:-} ]]; then
    echo "wine-run: KESTROVA_WINEPREFIX names no prefix" >&2
    exit 2
fi
prefix=$KESTROVA_WINEPREFIX
"$ROOT/scripts/wine-prefix.sh" ensure "$prefix"

export WINEDEBUG=-all
overrides="mscoree=;mshtml="
mesa_dir=
if ((mesa)); then
    mesa_dir=${KESTROVA_MESA_WGL_DIR:-}
    if [[ -z $mesa_dir || ! -f $mesa_dir/opengl32.dll ]]; then
        echo "wine-run: no Mesa opengl32.dll in KESTROVA_MESA_WGL_DIR (\"$mesa_dir\"; scripts/build-mesa-wgl.sh makes it)" >&2
        exit 2
    fi
    overrides+=";opengl32=n"
fi
export WINEDLLOVERRIDES=$overrides

if ((private)); then
    copy=$("$ROOT/scripts/wine-prefix.sh" clone "$prefix" "$mesa_dir")
    cleanup() {
        "$ROOT/scripts/wine-prefix.sh" stop "$copy"
        rm -rf "$copy"
    }
    trap cleanup EXIT
    trap 'exit 130' INT TERM
    # In the background, so that a signal to end ends the wait at once, and
    # the clean-up the program with its prefix.
    WINEPREFIX=$copy wine "$@" &
    status=0
    wait $! || status=$?
    exit "$status"
fi

export WINEPREFIX=$prefix
# The first run of a server starts wine's own services, which last as long
# as it does: they and the server are started here, away from this run's
# output, which ctest reads until every process holding it has ended. The
# others wait for that. -p exits with 2 when a server runs already.
(
    flock 9
    if wineserver -p30 </dev/null >/dev/null 2>&1 9>&-; then
        wine cmd /c exit </dev/null >/dev/null 2>&1 9>&- || true
    fi
) 9>"$prefix.server.lock"
exec wine "$@"
