#!/usr/bin/env bash
# The wine prefix that the Windows build's tests run in, kept in the build
# directory: made once (about 6 s), linked to a Japanese font so that the
# user interface's texts show.
#
#   scripts/wine-prefix.sh ensure PREFIX            make it unless made
#   scripts/wine-prefix.sh clone PREFIX [MESA_DIR]  a private copy, printed
#   scripts/wine-prefix.sh stop PREFIX              end its wineserver and
#                                                   whatever runs in it
#
# A private copy hard-links the prefix's files and copies its registry
# (what a run may change), so that a test with windows or settings of its
# own gets its own wineserver and registry in a few milliseconds; remove it
# with `stop` and `rm -rf`. With MESA_DIR, the copy has Mesa's own
# opengl32.dll in place of wine's, which a run chooses with
# WINEDLLOVERRIDES=opengl32=n (see build-mesa-wgl.sh).
set -euo pipefail

quiet_wine() {
    WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml=" "$@"
}

ensure() {
    local prefix=$1
    [[ -f $prefix/.kestrova-ready ]] && return 0
    mkdir -p "$(dirname "$prefix")"
    exec 8>"$prefix.lock"
    flock 8
    [[ -f $prefix/.kestrova-ready ]] && return 0
    rm -rf "$prefix"
    local log=$prefix.log
    if ! {
        WINEPREFIX=$prefix quiet_wine wineboot -i &&
            link_japanese_font "$prefix" &&
            WINEPREFIX=$prefix wineserver -w
    } >"$log" 2>&1; then
        echo "wine-prefix: the prefix $prefix could not be made; wine said:" >&2
        cat "$log" >&2
        exit 1
    fi
    touch "$prefix/.kestrova-ready"
}

# The fonts that the dialogs and controls ask for have no Japanese glyphs
# in wine's own set: link them to IPA P Gothic (fonts-ipafont-gothic).
link_japanese_font() {
    local prefix=$1 face
    local key='HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink'
    for face in 'Tahoma' 'MS Shell Dlg' 'MS Shell Dlg 2' 'MS UI Gothic' 'Microsoft Sans Serif' 'Segoe UI'; do
        WINEPREFIX=$prefix quiet_wine wine reg add "$key" /v "$face" /t REG_MULTI_SZ /d 'ipagp.ttf,IPAPGothic' /f ||
            return 1
    done
}

clone() {
    local prefix=$1 mesa=${2:-}
    [[ -f $prefix/.kestrova-ready ]] || {
        echo "wine-prefix: no prefix at $prefix" >&2
        exit 1
    }
    local copy reg
    copy=$(mktemp -d "$prefix-private.XXXXXX")
    cp -al "$prefix/." "$copy/"
    for reg in "$prefix"/*.reg; do
        cp --remove-destination "$reg" "$copy/${reg##*/}"
    done
    if [[ -n $mesa ]]; then
        local dll
        for dll in opengl32.dll libgallium_wgl.dll libglapi.dll libwinpthread-1.dll; do
            cp --remove-destination "$mesa/$dll" "$copy/drive_c/windows/system32/$dll"
        done
    fi
    echo "$copy"
}

stop() {
    local prefix=$1
    [[ -d $prefix ]] || return 0
    WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
    WINEPREFIX=$prefix wineserver -w 2>/dev/null || true
}

case ${1:-} in
ensure) ensure "$2" ;;
clone) clone "$2" "${3:-}" ;;
stop) stop "$2" ;;
*)
    echo "usage: $0 ensure PREFIX | clone PREFIX [MESA_DIR] | stop PREFIX" >&2
    exit 2
    ;;
esac
