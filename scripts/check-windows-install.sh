#!/usr/bin/env bash
# Checks the Windows zip and installer (scripts/build-windows.sh) under wine
# as CI does, in a private copy of the tests' prefix on an X server of its
# own:
#   - the zip: its program imports system DLLs only, and starts and ends
#     from a folder anywhere (a name with spaces and Japanese in it);
#   - the installer, silently (/S) and without administrator rights: the
#     program lands in %LOCALAPPDATA%\Programs\Kestrova with an uninstaller,
#     the Start-menu entry points at it, the installed-programs entry has
#     the name, version, publisher, icon and uninstaller;
#   - the installed program starts, opens a file and ends when closed,
#     keeping that file in its settings;
#   - the silent uninstall leaves nothing of the program's but the user's
#     settings, which stay as they were.
#
#   scripts/check-windows-install.sh ZIP INSTALLER
#   KESTROVA_WINDOWS_BUILD_DIR  the build whose tests' prefix to copy
#                               (default: build-windows/)
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
if [[ -z ${KESTROVA_ON_PRIVATE_XVFB:-} ]]; then
    exec "$ROOT/scripts/with-private-xvfb.sh" "${BASH_SOURCE[0]}" "$@"
fi
if (($# != 2)); then
    echo "usage: $0 ZIP INSTALLER" >&2
    exit 2
fi
zip_file=$(realpath "$1")
installer=$(realpath "$2")
BUILD_DIR=${KESTROVA_WINDOWS_BUILD_DIR:-$ROOT/build-windows}

version=$(sed -n 's/^project(Kestrova VERSION \([0-9.]*\).*/\1/p' "$ROOT/CMakeLists.txt")
publisher=$(sed -n 's/^set(KESTROVA_PUBLISHER "\(.*\)")$/\1/p' "$ROOT/CMakeLists.txt")
settings_key=$(sed -n 's/.*SetRegistryKey("\(.*\)");.*/\1/p' "$ROOT/app/CKestrovaApp.cpp")
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Kestrova'

"$ROOT/scripts/wine-prefix.sh" ensure "$BUILD_DIR/wine-prefix"
WINEPREFIX=$("$ROOT/scripts/wine-prefix.sh" clone "$BUILD_DIR/wine-prefix")
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml="
work=$(mktemp -d)
cleanup() {
    local status=$?
    "$ROOT/scripts/wine-prefix.sh" stop "$WINEPREFIX"
    rm -rf "$WINEPREFIX" "$work"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

fail() {
    echo "check-windows-install: $*" >&2
    exit 1
}
step() {
    echo "check-windows-install: $*"
}

# A folder of the user's as Windows names it, and as this system does.
windows_folder() {
    wine cmd /c "echo %$1%" | tr -d '\r'
}
unix_path() {
    winepath -u "$1" | sed 's:/$::'
}

# The registry's keys and values under KEY, one a line, as text.
registry() {
    local out=$work/export.reg
    rm -f "$out"
    wine reg export "$1" "$(winepath -w "$out")" /y >/dev/null 2>&1 || return 0
    iconv -f UTF-16 -t UTF-8 "$out" | tr -d '\r'
}
registry_keys() {
    registry HKCU | grep '^\[' | sort
}

# Starts PROGRAM [ARG...] under wine, waits for its main window, closes it
# as a user would and waits for it to end with status 0.
start_and_close() {
    wine "$@" >"$work/program.log" 2>&1 &
    local run=$! window
    window=$(timeout 60 xdotool search --sync --onlyvisible --name 'Kestrova' 2>/dev/null | head -n1) ||
        fail "$1 showed no window within 60 s; it said: $(cat "$work/program.log")"
    step "  its window: $(xdotool getwindowname "$window")"
    wine taskkill /im kestrova.exe >/dev/null 2>&1 || true
    local status=0 waited=0
    while kill -0 "$run" 2>/dev/null; do
        ((waited++ < 300)) || fail "$1 did not end within 30 s of its window's close"
        sleep 0.1
    done
    wait "$run" || status=$?
    ((status == 0)) || fail "$1 ended with status $status; it said: $(cat "$work/program.log")"
}

step "the zip: $zip_file"
folder="$work/どこか の フォルダー"
mkdir -p "$folder"
unzip -q "$zip_file" -d "$folder"
zip_exe=$(find "$folder" -name kestrova.exe)
[[ -n $zip_exe ]] || fail "the zip holds no kestrova.exe"
# DLLs of the compiler's or of anybody's but the system's would have to come
# with it; the build links them in.
imports=$(x86_64-w64-mingw32-objdump -p "$zip_exe" | sed -n 's/^\tDLL Name: //p')
foreign=$(grep -viE '^(kernel32|user32|gdi32|opengl32|glu32|comctl32|comdlg32|shell32|advapi32|ole32|oleaut32|shlwapi|uxtheme|imm32|winmm|dwmapi|msvcrt|version|ntdll|api-ms-win-[a-z0-9-]+)\.dll$' <<<"$imports" || true)
[[ -z $foreign ]] || fail "kestrova.exe imports DLLs that Windows does not have: $(tr '\n' ' ' <<<"$foreign")"
start_and_close "$zip_exe"

before=$work/keys-before
registry_keys >"$before"
(cd "$WINEPREFIX/drive_c" && find . -path ./windows -prune -o -print | sort) >"$work/files-before"

step "the installer, silently: $installer"
wine "$installer" /S || fail "the installer ended with status $?"
wineserver -w

local_app_data=$(windows_folder LOCALAPPDATA)
install_dir_windows="$local_app_data\\Programs\\Kestrova"
install_dir=$(unix_path "$install_dir_windows")
start_menu=$(unix_path "$(windows_folder APPDATA)\\Microsoft\\Windows\\Start Menu\\Programs")
for file in kestrova.exe uninstall.exe; do
    [[ -f $install_dir/$file ]] || fail "no $file in $install_dir"
done
cmp -s "$install_dir/kestrova.exe" "$zip_exe" || fail "the installed kestrova.exe is not the zip's"
link=$start_menu/Kestrova.lnk
[[ -f $link ]] || fail "no Start-menu entry $link"
grep -qa 'kestrova.exe' "$link" || fail "the Start-menu entry does not name kestrova.exe"

entry=$(registry "$uninstall_key")
[[ -n $entry ]] || fail "no entry in the installed-programs list ($uninstall_key)"
expect_value() {
    local line="\"$1\"=$2"
    grep -qxF -- "$line" <<<"$entry" || fail "the installed-programs entry lacks $line; it has:"$'\n'"$entry"
}
reg_string() {
    # A value as reg export writes a string: backslashes and quotes escaped.
    local text=${1//\\/\\\\}
    echo "\"${text//\"/\\\"}\""
}
expect_value DisplayName "$(reg_string Kestrova)"
expect_value DisplayVersion "$(reg_string "$version")"
expect_value Publisher "$(reg_string "$publisher")"
expect_value DisplayIcon "$(reg_string "$install_dir_windows\\kestrova.exe,0")"
expect_value UninstallString "$(reg_string "\"$install_dir_windows\\uninstall.exe\"")"
expect_value NoModify dword:00000001
expect_value NoRepair dword:00000001

step "the installed program, with a file to open"
document="$work/立方体 の 文書.kst"
: >"$document"
start_and_close "$install_dir/kestrova.exe" "$(winepath -w "$document")"
settings="HKCU\\Software\\$settings_key\\Kestrova"
settings_before=$(registry "$settings")
grep -qF "$(basename "$document")" <<<"$settings_before" ||
    fail "the settings ($settings) do not keep the file just opened; they are:"$'\n'"$settings_before"

step "the uninstaller, silently"
# It runs from a copy of itself in the temporary folder and returns at once;
# the prefix's server ends when the copy has done.
wine "$install_dir/uninstall.exe" /S || fail "the uninstaller ended with status $?"
wineserver -w
[[ ! -e $install_dir ]] || fail "the program's folder is still there: $(ls -A "$install_dir")"
[[ ! -e $link ]] || fail "the Start-menu entry is still there"
[[ -z $(registry "$uninstall_key") ]] || fail "the installed-programs entry is still there"
[[ $(registry "$settings") == "$settings_before" ]] || fail "the uninstaller changed the user's settings"

# Nothing else of the program's: every key that is new since before the
# installation is the settings' own (or their parents'), or the system's
# own lists that a fresh prefix lacks and Windows always has: the installed
# programs, and the shell's recent documents that an opened file joins. No
# file is new in the user's folders but the shell's shortcuts of those
# recent documents and the empty folder in the temporary one that the
# uninstaller's copy ran from (NSIS leaves it).
new_keys=$(comm -13 "$before" <(registry_keys) | grep -vF -e "[HKEY_CURRENT_USER\\Software\\$settings_key" \
    -e '[HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Explorer\RecentDocs' |
    grep -vxF '[HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Uninstall]' || true)
[[ -z $new_keys ]] || fail "keys left behind:"$'\n'"$new_keys"
new_files=$(comm -13 "$work/files-before" <(cd "$WINEPREFIX/drive_c" && find . -path ./windows -prune -o \
    \( -type d -empty -path './users/*/Temp/~nsu*.tmp' \) -prune -o \
    \( -path './users/*/AppData/Roaming/Microsoft/Windows/Recent/*.lnk' \) -prune -o -print | sort) || true)
[[ -z $new_files ]] || fail "files left behind:"$'\n'"$new_files"
step "all checks passed"
