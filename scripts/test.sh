#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test twice: as built, and
# under AddressSanitizer and UndefinedBehaviorSanitizer (all but the soak);
# then the card monitor, the reading engine's card thread and their shutdown
# under ThreadSanitizer; then the Debian package is built, installed on this
# machine and tried. Integration
# tests start pcscd themselves when it does not run, window tests their own
# X server. KORAVEN_SOAK_READS sets the length of the soak (100 reads). The
# fuzz harnesses run briefly between the sanitizers' stages.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"

# run_suite BUILD-DIR "CTEST-OPTIONS" [CMAKE-OPTIONS...]
run_suite() {
    local dir=$1 ctest_options=$2
    shift 2
    "$root/scripts/build.sh" "$dir" "$@"
    # shellcheck disable=SC2086
    (cd "$dir" && ctest --output-on-failure --timeout "$timeout" $ctest_options)
}

echo "== tests (the soak with ${KORAVEN_SOAK_READS:=100} reads)"
export KORAVEN_SOAK_READS
# A read takes about 1.6 s; a long soak gets 4 s a read.
timeout=$((KORAVEN_SOAK_READS * 4 > 1800 ? KORAVEN_SOAK_READS * 4 : 1800))
run_suite "$root/build" ""
echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    LSAN_OPTIONS="suppressions=$root/tests/lsan.supp" \
    run_suite "$root/build-sanitize" "-LE soak" -DKORAVEN_SANITIZE=ON

echo "== every parser of outside input fuzzed for 20 s (libFuzzer)"
"$root/scripts/fuzz.sh" 20

echo "== the card monitor, the card thread and their shutdown under ThreadSanitizer"
cmake -S "$root" -B "$root/build-tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKORAVEN_SANITIZE_THREAD=ON >/dev/null
cmake --build "$root/build-tsan" --target component_tests integration_tests reading_tests
(cd "$root/build-tsan" &&
    TSAN_OPTIONS="suppressions=$root/tests/tsan.supp" \
        ctest --output-on-failure --timeout 600 -R "ComponentWith|Component\.|RealMonitor|ReadingEngine")

echo "== the Debian package, installed and tried from PATH"
"$root/scripts/check-package.sh" "$root/build"
