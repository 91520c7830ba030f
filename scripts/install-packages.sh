#!/usr/bin/env bash
# Installs whatever Debian packages of the lists named are missing (one
# package a line, # for comments), through apt-get, with sudo when not root.
#
#   scripts/install-packages.sh LIST...
set -euo pipefail

missing=()
for list in "$@"; do
    while read -r package _; do
        [[ -z $package || $package == \#* ]] && continue
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$package")
        fi
    done <"$list"
done

((${#missing[@]})) || exit 0
echo "Installing missing packages: ${missing[*]}"
as_root=()
if [[ $(id -u) -ne 0 ]]; then
    if ! command -v sudo >/dev/null; then
        echo "Installing packages needs root or sudo; install these and run again: ${missing[*]}" >&2
        exit 1
    fi
    as_root=(sudo)
fi
# Other set-ups may run apt at the same time: wait for its lock.
apt=(apt-get -o DPkg::Lock::Timeout=600)
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive "${apt[@]}" update
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive "${apt[@]}" install -y --no-install-recommends "${missing[@]}"
