#!/usr/bin/env bash
# Cross-builds Mesa's own Windows OpenGL (opengl32.dll over its software
# rasterizer, softpipe) from the source of the mesa that this machine runs,
# once per machine and mesa version, and prints the folder that holds the
# DLLs. The Windows build's screen checks run kestrova.exe on it under wine:
# Debian 12's wine 8.0 (8.0~repack-4) binds a child window's OpenGL DC to no
# X drawable (its patch to X11DRV_GetDC in winex11.drv), so wine's own
# OpenGL never shows a child window's picture on the screen; with Mesa's
# WGL the picture goes through GDI into the child's ordinary DC.
#
# The folder is outside the clone and kept: $KESTROVA_MESA_WGL_CACHE (default
# ${XDG_CACHE_HOME:-~/.cache}/kestrova), mesa-wgl-<source version>/. The
# source comes from the same mirror and suite as the installed mesa, through
# apt settings of this script's own (nothing system-wide changes).
#
#   scripts/build-mesa-wgl.sh          build if needed, print the folder
#   KESTROVA_JOBS                      parallel build jobs (default: nproc)
set -euo pipefail

JOBS=${KESTROVA_JOBS:-$(nproc)}
binary_package=libgl1-mesa-dri
read -r source_package source_version < <(dpkg-query -W -f='${source:Package} ${source:Version}\n' "$binary_package")
cache=${KESTROVA_MESA_WGL_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/kestrova}
out=$cache/mesa-wgl-$source_version
dlls=(opengl32.dll libgallium_wgl.dll libglapi.dll libwinpthread-1.dll)

have_all() {
    local dll
    for dll in "${dlls[@]}"; do
        [[ -f $out/$dll ]] || return 1
    done
}
if have_all; then
    echo "$out"
    exit 0
fi

mkdir -p "$cache"
# One build at a time per machine; whoever waited finds it done.
exec 9>"$cache/mesa-wgl.lock"
flock 9
if have_all; then
    echo "$out"
    exit 0
fi

echo "Building Mesa's opengl32.dll $source_version for the Windows tests, once for this machine, into $out" >&2
work=$(mktemp -d "$cache/mesa-wgl-build.XXXXXX")
trap 'rm -rf "$work"' EXIT
log=$work/build.log
fail() {
    echo "build-mesa-wgl: $1; the log: $cache/mesa-wgl-build.log" >&2
    cp "$log" "$cache/mesa-wgl-build.log" 2>/dev/null || true
    exit 1
}

# The mirror and suite that the installed version came from.
installed=$(dpkg-query -W -f='${Version}' "$binary_package")
origin=$(apt-cache madison "$binary_package" | awk -F' [|] ' -v v="$installed" '$2 == v { print $3; exit }')
uri=${origin%% *}
suite_component=${origin#* }
suite_component=${suite_component%% *}
suite=${suite_component%%/*}
component=${suite_component#*/}
[[ -n $uri && -n $suite ]] || fail "no apt source offers $binary_package $installed"

mkdir -p "$work/apt/lists/partial" "$work/apt/cache/archives/partial" "$work/apt/parts"
echo "deb-src $uri $suite $component" >"$work/apt/sources.list"
cat >"$work/apt/apt.conf" <<EOF
Dir::Etc::SourceList "$work/apt/sources.list";
Dir::Etc::SourceParts "$work/apt/parts";
Dir::State::Lists "$work/apt/lists";
Dir::Cache "$work/apt/cache";
APT::Sandbox::User "$(id -un)";
EOF
export APT_CONFIG=$work/apt/apt.conf
{
    apt-get -q update &&
        (cd "$work" && apt-get -q source --download-only "$source_package=$source_version") &&
        (cd "$work" && dpkg-source --no-check -x ./*.dsc src)
} >>"$log" 2>&1 || fail "the mesa $source_version source could not be had"
unset APT_CONFIG

cat >"$work/cross.ini" <<'EOF'
[binaries]
c = 'x86_64-w64-mingw32-gcc-posix'
cpp = 'x86_64-w64-mingw32-g++-posix'
ar = 'x86_64-w64-mingw32-ar'
strip = 'x86_64-w64-mingw32-strip'
windres = 'x86_64-w64-mingw32-windres'
pkgconfig = 'false'

[host_machine]
system = 'windows'
cpu_family = 'x86_64'
cpu = 'x86_64'
endian = 'little'
EOF
# The compilers here are newer than this mesa's warning settings expect.
# Mesa's generators need the system's python (python3-mako), whatever
# python3 comes first on the PATH.
{
    PATH=/usr/bin:$PATH meson setup "$work/build" "$work/src" --cross-file "$work/cross.ini" --buildtype=release \
        -Dplatforms=windows -Dgallium-drivers=swrast -Dllvm=disabled -Dshared-glapi=enabled \
        -Dglx=disabled -Degl=disabled -Dgbm=disabled -Dgles1=disabled -Dgles2=disabled \
        -Dosmesa=false -Dvulkan-drivers= -Dzlib=disabled -Dzstd=disabled -Dbuild-tests=false \
        -Dc_args=-Wno-error -Dcpp_args=-Wno-error &&
        PATH=/usr/bin:$PATH ninja -C "$work/build" -j "$JOBS"
} >>"$log" 2>&1 || fail "mesa $source_version did not build for Windows"

staged=$work/dlls
mkdir -p "$staged"
for dll in opengl32.dll libgallium_wgl.dll libglapi.dll; do
    found=$(find "$work/build" -name "$dll" -print -quit)
    [[ -n $found ]] || fail "the build made no $dll"
    cp "$found" "$staged/"
done
cp /usr/x86_64-w64-mingw32/lib/libwinpthread-1.dll "$staged/"
cp "$log" "$staged/build.log"
rm -rf "$out"
mv "$staged" "$out"
echo "$out"
