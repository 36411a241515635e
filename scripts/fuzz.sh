#!/usr/bin/env bash
# Builds the libFuzzer harnesses of tests/fuzz with clang (AddressSanitizer
# and UndefinedBehaviorSanitizer) into build-fuzz, then fuzzes each for
# SECONDS (60 unless given), two at a time, from its seeds in
# tests/fuzz/corpus/<harness> and what earlier runs found (build-fuzz/corpus).
# Prints one line a harness: executions, coverage (edges) and crashes, the
# inputs of which are kept in build-fuzz/crashes/<harness>. Exits 0 only when
# no harness found a crash, leak or timeout.
# Names of harnesses after SECONDS run those alone; --build only builds them.
#   scripts/fuzz.sh [SECONDS [HARNESS...]]
#   scripts/fuzz.sh --build
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_only=false
[ "${1:-}" = --build ] && build_only=true && shift
seconds=${1:-60}
shift || true
dir=$root/build-fuzz
harnesses=(fuzz_card_answers fuzz_settings_file fuzz_fillform_template fuzz_report_template
           fuzz_service_request fuzz_service_message fuzz_photo fuzz_command_line
           fuzz_websocket_frames)
[ $# -eq 0 ] || harnesses=("$@")

CC=clang CXX=clang++ cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKORAVEN_TESTS=OFF -DKORAVEN_FUZZ=ON >/dev/null
nice -n 10 cmake --build "$dir" --target fuzzers >/dev/null
$build_only && exit 0

export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=0
export LSAN_OPTIONS=suppressions=$root/tests/lsan.supp
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=offscreen

# fuzz HARNESS: one run, its output in build-fuzz/logs/HARNESS.log.
fuzz() {
    local name=$1 dict=()
    mkdir -p "$dir/corpus/$name" "$dir/logs"
    rm -rf "$dir/crashes/$name" && mkdir -p "$dir/crashes/$name"
    [ -f "$root/tests/fuzz/$name.dict" ] && dict=(-dict="$root/tests/fuzz/$name.dict")
    nice -n 10 "$dir/tests/fuzz/$name" -max_total_time="$seconds" -timeout=10 -max_len=10240 \
        -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$dir/crashes/$name/" \
        "${dict[@]}" "$dir/corpus/$name" "$root/tests/fuzz/corpus/$name" \
        >"$dir/logs/$name.log" 2>&1 || true
}

# report HARNESS: its line; fails when the run found anything.
report() {
    local name=$1 log=$dir/logs/$1.log executions coverage crashes
    executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    coverage=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
    crashes=$(find "$dir/crashes/$name" -type f | wc -l)
    printf '%-24s executions %10s   coverage %6s   crashes %s\n' "$name" "${executions:-?}" \
        "${coverage:-?}" "$crashes"
    [ "$crashes" -eq 0 ] && [ -n "$executions" ]
}

for ((i = 0; i < ${#harnesses[@]}; i += 2)); do
    fuzz "${harnesses[i]}" &
    [ $((i + 1)) -lt ${#harnesses[@]} ] && fuzz "${harnesses[i + 1]}" &
    wait
done
status=0
for name in "${harnesses[@]}"; do
    report "$name" || status=1
done
[ $status -eq 0 ] || echo "fuzzing found a fault: see $dir/logs and $dir/crashes" >&2
exit $status
