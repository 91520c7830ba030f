#!/usr/bin/env bash
# Checks that the Debian package is reproducible: builds it a second time,
# from a copy of the sources in another folder, in another build folder,
# under another umask, time zone and locale, and compares the two .deb
# files byte for byte; and that nothing in the package names the folders
# it was built in. Takes the first .deb's path, or builds it with
# scripts/package.sh. When the two differ, it shows where.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd -P)
first=$(realpath "${1:-$("$ROOT/scripts/package.sh")}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "check-reproducible: $*" >&2
    failures=$((failures + 1))
}

# The files that git would commit, tracked or new, without the ignored
# build output; group-writable, as a checkout under umask 002 has them.
source=$work/elsewhere/kestrova-copy
build=$work/elsewhere/another-build
mkdir -p "$source"
git -C "$ROOT" ls-files -z --cached --others --exclude-standard |
    tar -C "$ROOT" --null --files-from=- --ignore-failed-read -cf - | tar -C "$source" -xf -
chmod -R g+w "$source"

# The copy has no history: it gets the commit's time that scripts/package.sh
# takes from git for the first.
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git -C "$ROOT" log -1 --format=%ct)}
echo "-- the second build, in $build"
start=$SECONDS
second=$(
    umask 0002
    cd "$source"
    TZ=Asia/Tokyo LC_ALL=C KESTROVA_PACKAGE_BUILD_DIR=$build KESTROVA_PACKAGE_DIR=$work/out \
        scripts/package.sh 2>"$work/second.log"
) || {
    cat "$work/second.log" >&2
    fail "the second build failed"
    exit 1
}
echo "-- built in $((SECONDS - start)) s: $second"

# Shows the differences from the outside in: the .deb's own members, the
# control files, each file's entry in the archive, then the files.
explain() {
    local a=$work/a b=$work/b
    echo "ar members:"
    diff <(ar tv "$first") <(ar tv "$second") || true
    echo "control files:"
    diff <(dpkg-deb --info "$first") <(dpkg-deb --info "$second") || true
    diff <(dpkg-deb --ctrl-tarfile "$first" | tar -tv --full-time) \
        <(dpkg-deb --ctrl-tarfile "$second" | tar -tv --full-time) || true
    echo "file entries (modes, owners, sizes, times, order):"
    diff <(dpkg-deb --fsys-tarfile "$first" | tar -tv --full-time) \
        <(dpkg-deb --fsys-tarfile "$second" | tar -tv --full-time) || true
    echo "files:"
    dpkg-deb -x "$first" "$a"
    dpkg-deb -x "$second" "$b"
    diff -rq "$a" "$b" | while read -r line; do
        echo "${line//$work\//}"
        [[ $line =~ ^Files\ (.*)\ and\ (.*)\ differ$ ]] || continue
        local left=${BASH_REMATCH[1]} right=${BASH_REMATCH[2]}
        if [[ $(head -c 4 "$left") == $'\x7fELF' ]]; then
            diff <(readelf --notes "$left" | grep 'Build ID') <(readelf --notes "$right" | grep 'Build ID') || true
            diff <(strings -a "$left") <(strings -a "$right") | head -20 || true
        fi
    done
}
if ! cmp "$first" "$second"; then
    fail "two builds of the same sources give different packages:"
    explain >&2
fi

# A path that the compiler or a configured file kept would make the two
# differ only where they differ; named here, it shows at once.
dpkg-deb -x "$second" "$work/unpacked"
leaks=$(grep -rlaF "$work/elsewhere" "$work/unpacked" || true)
[[ -z $leaks ]] || fail "files that name the folders they were built in: ${leaks//$work\/unpacked/}"

if ((failures)); then
    echo "check-reproducible: $failures check(s) failed" >&2
    exit 1
fi
echo "check-reproducible: $(basename "$first") is the same when built again elsewhere"
