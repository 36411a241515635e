#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test twice: as built, and
# under AddressSanitizer and UndefinedBehaviorSanitizer. Integration tests
# start pcscd themselves when it does not run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"

run_suite() {
    local dir=$1
    shift
    "$root/scripts/build.sh" "$dir" "$@"
    (cd "$dir" && ctest --output-on-failure --timeout 600)
}

echo "== tests"
run_suite "$root/build"
echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    LSAN_OPTIONS="suppressions=$root/tests/lsan.supp" \
    run_suite "$root/build-sanitize" -DKORAVEN_SANITIZE=ON

echo "== the card monitor and its shutdown under ThreadSanitizer"
cmake -S "$root" -B "$root/build-tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKORAVEN_SANITIZE_THREAD=ON >/dev/null
cmake --build "$root/build-tsan" --target component_tests integration_tests
(cd "$root/build-tsan" &&
    TSAN_OPTIONS="suppressions=$root/tests/tsan.supp" \
        ctest --output-on-failure --timeout 600 -R "ComponentWith|Component\.|RealMonitor")
