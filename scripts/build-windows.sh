#!/usr/bin/env bash
# Builds kestrova.exe for 64-bit Windows (scripts/setup-windows.sh, in
# build-windows/), then a zip that runs from any folder and a per-user
# installer (packaging/windows/kestrova.nsi), and prints the paths of the
# zip and the installer, one a line.
#
#   KESTROVA_PACKAGE_DIR   where they go (default: out/)
#   SOURCE_DATE_EPOCH      the time the zip's files carry (default: the
#                          commit's time)
#   The environment of setup-windows.sh applies.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_DIR=${KESTROVA_WINDOWS_BUILD_DIR:-$ROOT/build-windows}
OUT_DIR=${KESTROVA_PACKAGE_DIR:-$ROOT/out}

"$ROOT/scripts/setup-windows.sh" >&2

exe=$BUILD_DIR/app/kestrova.exe
if [[ ! -f $exe ]]; then
    echo "build-windows: $BUILD_DIR made no app/kestrova.exe; the program needs the Win32 backend (platform/win32/CMakeLists.txt, target platform_win32)" >&2
    exit 1
fi
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$BUILD_DIR/CMakeCache.txt")
publisher=$(sed -n 's/^ *VALUE "CompanyName", "\(.*\)"$/\1/p' "$BUILD_DIR/app/kestrova.rc")

if [[ -z ${SOURCE_DATE_EPOCH:-} ]]; then
    SOURCE_DATE_EPOCH=$(git -C "$ROOT" log -1 --format=%ct 2>/dev/null || date +%s)
fi

stage=$BUILD_DIR/package
rm -rf "$stage"
name=kestrova-$version-windows-x64
mkdir -p "$stage/$name" "$OUT_DIR"
x86_64-w64-mingw32-strip -o "$stage/$name/kestrova.exe" "$exe"
sed 's/$/\r/' "$ROOT/LICENSE" >"$stage/$name/LICENSE.txt"

# The zip: the program alone (it imports system DLLs only) and its licence.
zip_file=$OUT_DIR/$name.zip
rm -f "$zip_file"
find "$stage/$name" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
(cd "$stage" && TZ=UTC zip -q -X -r "$zip_file" "$name")

installer=$OUT_DIR/kestrova-$version-setup.exe
makensis -V2 -NOCD \
    -DVERSION="$version" -DPUBLISHER="$publisher" \
    -DEXE="$stage/$name/kestrova.exe" -DICON="$ROOT/res/kestrova.ico" -DLICENSE="$stage/$name/LICENSE.txt" \
    -DOUTFILE="$installer" "$ROOT/packaging/windows/kestrova.nsi" >&2

echo "$zip_file"
echo "$installer"
