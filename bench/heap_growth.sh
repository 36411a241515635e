#!/usr/bin/env bash
# Where the program's heap grows over many reads: runs the memory benchmark
# under heaptrack for a few reads and for more, and sorts what the longer run
# holds beyond the shorter one into the log panel's lines (which the window
# keeps for the whole session) and everything else (which should be zero).
#   bench/heap_growth.sh [BUILD-DIR] [FEW] [MORE]   (defaults: build-bench 5 25)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$root/build-bench}
few=${2:-5}
more=${3:-25}

"$root/scripts/install-deps.sh" heaptrack
# A new build folder gets the program and the benchmarks only, as bench/run.sh
# makes it; an existing one keeps its own configuration.
if [ -f "$dir/CMakeCache.txt" ]; then
    "$root/scripts/build.sh" "$dir"
else
    "$root/scripts/build.sh" "$dir" -DKORAVEN_TESTS=OFF
fi

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for reads in "$few" "$more"; do
    KORAVEN_BENCH_WRAPPER="heaptrack -o $out/heap-$reads" \
        "$dir/bench/bench_program" --reads "$reads" memory | grep -E 'reads|Data.txt'
done
heaptrack_print -f "$out/heap-$more.zst" -d "$out/heap-$few.zst" --print-leaks 1 \
    --print-peaks 0 --print-allocators 0 --print-temporary 0 2>/dev/null |
    python3 "$root/bench/heap_diff.py" $((more - few))
