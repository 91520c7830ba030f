#!/usr/bin/env bash
# Builds Kestrova and runs its benchmarks under a private Xvfb (they need a
# display for the OpenGL view). Arguments go to every benchmark program,
# e.g. --benchmark_filter=Frame or --benchmark_repetitions=5.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_DIR=${KESTROVA_BUILD_DIR:-$ROOT/build}

"$ROOT/scripts/setup.sh"

status=0
for program in "$BUILD_DIR"/bench/*_bench; do
    [[ -x $program ]] || continue
    echo "== $(basename "$program")"
    "$ROOT/scripts/with-private-xvfb.sh" "$program" "$@" || status=1
done
exit "$status"
