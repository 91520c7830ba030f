#!/usr/bin/env bash
# A longer run of the event-sequence fuzzer than the test suite's slice:
#   scripts/fuzz.sh SEED COUNT
# runs COUNT messages in episodes of KESTROVA_FUZZ_EPISODE messages
# (default 20000) with the seeds SEED, SEED + 1, ..., each episode a fresh
# application in a process of its own, all on one private Xvfb. It reports
# the messages per second and every failing seed with the command that runs
# that episode again; the status is 1 when any episode failed.
# It builds first, as scripts/test.sh does; the build directory is
# $KESTROVA_BUILD_DIR (default build/). For the sanitizer build:
#   KESTROVA_BUILD_DIR=build-sanitize \
#       KESTROVA_CMAKE_ARGS="-DKESTROVA_SANITIZE=ON -DKESTROVA_BUILD_BENCH=OFF" scripts/fuzz.sh 1 1000000
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_DIR=${KESTROVA_BUILD_DIR:-$ROOT/build}

if [[ $# -ne 2 || ! $1 =~ ^[0-9]+$ || ! $2 =~ ^[0-9]+$ ]]; then
    echo "usage: scripts/fuzz.sh SEED COUNT" >&2
    exit 2
fi
seed=$1
count=$2
episode=${KESTROVA_FUZZ_EPISODE:-20000}
if [[ ! $episode =~ ^[1-9][0-9]*$ ]]; then
    echo "fuzz.sh: KESTROVA_FUZZ_EPISODE must be a positive number" >&2
    exit 2
fi

if [[ ${KESTROVA_ON_PRIVATE_XVFB:-0} != 1 ]]; then
    "$ROOT/scripts/setup.sh"
    exec "$ROOT/scripts/with-private-xvfb.sh" "$0" "$@"
fi

# The options of the continuous-integration run; they do nothing to a
# build without sanitizers.
export ASAN_OPTIONS=${ASAN_OPTIONS:-halt_on_error=1:abort_on_error=0:detect_leaks=1:detect_stack_use_after_return=0:intercept_tls_get_addr=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$ROOT/tests/asan.supp:print_suppressions=0}

binary=$BUILD_DIR/tests/gl/EventFuzzTest
failed=()
messages=0
seconds=0
started=$(date +%s.%N)
left=$count
while ((left > 0)); do
    n=$((left < episode ? left : episode))
    if output=$("$binary" --episode "$seed" "$n" 2>&1); then
        line=$(grep '^episode ' <<<"$output" || true)
        echo "$line"
        read -r m s < <(sed -E 's/.*messages=([0-9]+) seconds=([0-9.]+).*/\1 \2/' <<<"$line")
        messages=$((messages + m))
        seconds=$(awk -v a="$seconds" -v b="$s" 'BEGIN { print a + b }')
    else
        echo "episode seed=$seed failed:"
        tail -n 80 <<<"$output" | sed 's/^/  /'
        failed+=("$seed")
    fi
    left=$((left - n))
    seed=$((seed + 1))
done
wall=$(awk -v a="$started" -v b="$(date +%s.%N)" 'BEGIN { print b - a }')
awk -v m="$messages" -v s="$seconds" -v w="$wall" 'BEGIN {
    printf "%d messages in %.1f s of episodes: %.0f messages per second (%.1f s with start-ups)\n",
        m, s, (s > 0 ? m / s : 0), w }'
if ((${#failed[@]})); then
    echo "failing seeds: ${failed[*]}"
    for s in "${failed[@]}"; do echo "  again: KESTROVA_FUZZ_EPISODE=$episode scripts/fuzz.sh $s $episode"; done
    exit 1
fi
