#!/usr/bin/env bash
# Checks the Debian package: lintian; that its files, and only they, land
# where they belong; the desktop entry, the AppStream metadata and the
# manual pages as the desktop's own validators and a distribution's
# catalogue generator read them; and that the packaged binary, unpacked
# into a temporary root, runs and tells its version. Takes the .deb's path,
# or builds it with scripts/package.sh.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
deb=${1:-$("$ROOT/scripts/package.sh")}
app_id=$(sed -n 's/^set(KESTROVA_APP_ID \(.*\))$/\1/p' "$ROOT/CMakeLists.txt")
version=$(dpkg-deb -f "$deb" Version)
failures=0
fail() {
    echo "check-package: $*" >&2
    failures=$((failures + 1))
}

echo "-- lintian"
# Every tag counts, down to pedantic ones; an override says why
# (data/kestrova.lintian-overrides).
lintian --pedantic --fail-on error,warning,info,pedantic "$deb" 2> >(grep -v 'running with root privileges' >&2) ||
    fail "lintian reports tags"

echo "-- files"
# Every file with its mode; directories are not listed.
expected=$(
    cat <<LIST
-rwxr-xr-x ./usr/bin/kestrova
-rw-r--r-- ./usr/share/applications/$app_id.desktop
-rw-r--r-- ./usr/share/doc/kestrova/changelog.Debian.gz
-rw-r--r-- ./usr/share/doc/kestrova/changelog.gz
-rw-r--r-- ./usr/share/doc/kestrova/copyright
$(for size in 16 22 24 32 48 64 128 256; do
        echo "-rw-r--r-- ./usr/share/icons/hicolor/${size}x$size/apps/$app_id.png"
    done)
-rw-r--r-- ./usr/share/icons/hicolor/scalable/apps/$app_id.svg
-rw-r--r-- ./usr/share/lintian/overrides/kestrova
-rw-r--r-- ./usr/share/man/ja/man1/kestrova.1.gz
-rw-r--r-- ./usr/share/man/man1/kestrova.1.gz
-rw-r--r-- ./usr/share/metainfo/$app_id.metainfo.xml
LIST
)
actual=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $1, $6 }' | sort)
if [[ $actual != "$(sort <<<"$expected")" ]]; then
    fail "the package's files differ from the expected layout:"
    diff <(sort <<<"$expected") <(echo "$actual") >&2 || true
fi
owners=$(dpkg-deb -c "$deb" | awk '{ print $2 }' | sort -u)
[[ $owners == root/root ]] || fail "files not owned by root: $owners"

root=$(mktemp -d)
catalogue=$(mktemp -d)
trap 'rm -rf "$root" "$catalogue"' EXIT
dpkg-deb -x "$deb" "$root"
share=$root/usr/share

echo "-- desktop entry and AppStream metadata"
desktop-file-validate "$share/applications/$app_id.desktop" || fail "desktop-file-validate"
# Pedantic hints count too: the metadata is small enough to be spotless.
report=$(appstreamcli validate --no-net --pedantic --no-color "$share/metainfo/$app_id.metainfo.xml" 2>&1) ||
    fail "appstreamcli validate"
if grep -q '^ *[EWIP]:' <<<"$report"; then
    fail "appstreamcli validate reports issues"
    echo "$report" >&2
fi
# The installed tree as a software centre reads it: the metadata's desktop
# entry and icon found where they were installed.
report=$(appstreamcli validate-tree --no-net --pedantic --no-color "$root" 2>&1) || fail "appstreamcli validate-tree"
if grep -q '^ *[EWIP]:' <<<"$report"; then
    fail "appstreamcli validate-tree reports issues"
    echo "$report" >&2
fi
# And as a distribution's generator composes its catalogue from the tree.
report=$(appstreamcli compose --no-net --no-color --print-report=full --origin=kestrova \
    --result-root="$catalogue" "$root" 2>&1) || fail "appstreamcli compose"
if grep -q '^ *[EWIP]:' <<<"$report"; then
    fail "appstreamcli compose reports issues"
    echo "$report" >&2
fi
grep -qx "Icon=$app_id" "$share/applications/$app_id.desktop" || fail "the desktop entry's icon is not $app_id"

echo "-- manual pages"
for page in "$share/man/man1/kestrova.1.gz" "$share/man/ja/man1/kestrova.1.gz"; do
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
    [[ -z $warnings ]] || fail "$page: $warnings"
done

echo "-- the unpacked binary"
answer=$(env -u DISPLAY -u WAYLAND_DISPLAY "$root/usr/bin/kestrova" --version) || fail "kestrova --version failed"
# The binary knows the upstream version, without the Debian revision.
[[ $answer == "Kestrova ${version%-*}" ]] || fail "kestrova --version says '$answer', the package is $version"

if ((failures)); then
    echo "check-package: $failures check(s) failed" >&2
    exit 1
fi
echo "check-package: $deb is fine"
