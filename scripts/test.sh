#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test twice: as built, and
# under AddressSanitizer and UndefinedBehaviorSanitizer (all but the soak);
# then the fuzz harnesses briefly, the card monitor, the reading engine's card
# thread and their shutdown under ThreadSanitizer, the Debian package,
# built, installed on this machine and tried, and the Windows program, built
# with mingw-w64 (its libraries once, into a cache), its rooms' tests run
# as Windows programs under Wine, and the program itself end to end under Wine
# beside the Linux program. Tests run in parallel, one per
# core, but never two on the same readers, display or compositor (CTest's
# RESOURCE_LOCK): the tests of the card readers are shared between two pools
# of vpcd readers, each a pcscd of its own (scripts/start-pcscd.sh). Window
# tests start their own X servers. KORAVEN_SOAK_READS sets the length of the
# soak (100 reads). Each stage's time is printed as it ends and again at the
# end.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cores=$(nproc)
times=()

# stage NAME COMMAND...: runs the command as one timed stage.
stage() {
    local name=$1 start=$SECONDS
    shift
    echo "== $name"
    "$@"
    times+=("$(printf '%-58s %5d s' "$name" $((SECONDS - start)))")
    echo "== $name: $((SECONDS - start)) s"
}

print_times() {
    echo "== stage times"
    printf '%s\n' "${times[@]}"
    echo "$(printf '%-58s %5d s' "in all" "$SECONDS")"
}
trap print_times EXIT

# suite BUILD-DIR TIMEOUT [CTEST-OPTIONS...]
suite() {
    local dir=$1 timeout=$2
    shift 2
    (cd "$dir" && ctest --output-on-failure --timeout "$timeout" -j "$cores" "$@")
}

# The tests wait on cards and windows far more than they compute: the next
# stage's builds run beside them, at a lower priority, each with its output in
# build-logs/NAME.log. `begin NAME COMMAND...` starts one; `finish NAME` waits
# for it (the stage that does says how long the build still took).
declare -A started
mkdir -p "$root/build-logs"
begin() {
    local name=$1
    shift
    (
        renice -n 10 -p "$BASHPID" >/dev/null
        "$@"
    ) >"$root/build-logs/$name.log" 2>&1 &
    started[$name]=$!
}
finish() {
    wait "${started[$1]}" || {
        tail -n 50 "$root/build-logs/$1.log"
        return 1
    }
}

build_tsan() {
    cmake -S "$root" -B "$root/build-tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DKORAVEN_SANITIZE_THREAD=ON >/dev/null
    cmake --build "$root/build-tsan" --target component_tests integration_tests reading_tests
}

stage "install the packages" "$root/scripts/install-deps.sh"

export KORAVEN_SOAK_READS=${KORAVEN_SOAK_READS:-100}
# A read takes about 1.6 s; a long soak gets 4 s a read.
timeout=$((KORAVEN_SOAK_READS * 4 > 1800 ? KORAVEN_SOAK_READS * 4 : 1800))
stage "build" "$root/scripts/build.sh" "$root/build"
# The sanitizers' build leaves out the benchmarks, which no test runs.
begin sanitize "$root/scripts/build.sh" "$root/build-sanitize" -DKORAVEN_SANITIZE=ON \
    -DKORAVEN_BENCH=OFF
begin windows "$root/scripts/build-windows.sh" "$root/build-windows"
stage "tests (the soak with $KORAVEN_SOAK_READS reads)" suite "$root/build" "$timeout"

stage "build for Windows (mingw-w64; the libraries once)" finish windows
stage "the rooms' tests as Windows programs under Wine" \
    "$root/scripts/test-windows.sh" "$root/build-windows"
stage "the Windows program end to end under Wine (pcscd, the virtual card)" \
    "$root/tests/wine/end_to_end.sh" "$root/build" "$root/build-windows"

stage "build under AddressSanitizer and UndefinedBehaviorSanitizer" finish sanitize
begin fuzz "$root/scripts/fuzz.sh" --build
begin tsan build_tsan
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    LSAN_OPTIONS="suppressions=$root/tests/lsan.supp" \
    stage "tests under AddressSanitizer and UndefinedBehaviorSanitizer" \
    suite "$root/build-sanitize" 1800 -LE soak

stage "build the fuzz harnesses (clang)" finish fuzz
stage "every parser of outside input fuzzed for 20 s (libFuzzer)" "$root/scripts/fuzz.sh" 20

stage "build for ThreadSanitizer" finish tsan
TSAN_OPTIONS="suppressions=$root/tests/tsan.supp" \
    stage "the card monitor, the card thread and their shutdown under ThreadSanitizer" \
    suite "$root/build-tsan" 600 -R "ComponentWith|Component\.|RealMonitor|ReadingEngine"

stage "the Debian package, installed and tried from PATH" \
    "$root/scripts/check-package.sh" "$root/build"
