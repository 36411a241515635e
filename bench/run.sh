#!/usr/bin/env bash
# Installs what is needed, builds the program and the benchmarks, and runs
# every benchmark once, printing the figures and a summary table.
#   bench/run.sh [BUILD-DIR]     (default: build-bench beside the sources)
# The benchmarks use the shared virtual readers: they wait while a test
# program runs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$root/build-bench}

"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$dir" -DKORAVEN_TESTS=OFF

# A test program, not a compiler building one.
while pgrep -f '^[^ ]*_tests( |$)' >/dev/null; do
    echo "waiting: a test program uses the virtual readers"
    sleep 10
done
if ! pgrep -x pcscd >/dev/null; then
    if [ "$(id -u)" -eq 0 ]; then pcscd; else sudo -n pcscd; fi
fi

echo "== machine"
echo "cores: $(nproc); CPU: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')"
echo "RAM: $(awk '/MemTotal/ {printf "%.1f GiB", $2 / 1048576}' /proc/meminfo);" \
    "Debian $(cat /etc/debian_version)"

echo "== reader monitor alone, 10 s"
"$dir/bench/bench_monitor_idle" 10

echo "== log file appends"
log=$("$dir/bench/bench_log_file")
echo "$log"

echo "== the program"
"$dir/bench/bench_program"
echo "== the local service"
"$dir/bench/bench_service"
# The log figures as rows of the same table.
echo "$log" | sed -nE 's/^ *([0-9]+) records \( *([0-9.]+) MB\): +([0-9.]+) us.*/| append to Data.txt of \1 records (\2 MB) | \3 us | | |/p'
