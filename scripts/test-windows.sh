#!/usr/bin/env bash
# Runs the unit tests of every room, built for Windows by
# scripts/build-windows.sh, as Windows programs under Debian's Wine (64-bit):
#   scripts/test-windows.sh [BUILD-DIR] [PATTERN]
# BUILD-DIR is build-windows by default; PATTERN, a part of a test program's
# name, runs only those. Everything the run needs it starts itself and stops
# by process id when it ends, however it ends: Xvfb on a free display with a
# window manager (icewm), and a new Wine prefix of its own, removed at the end
# (wineserver -k ends every Wine process of that prefix). Each program's
# output goes to BUILD-DIR/wine-logs/PROGRAM.log, and its tests are counted
# from GoogleTest's report there; a program that ends without one
# (a crash) counts as one failed test. The last line is "N passed, N failed".
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$(cd "${1:-$root/build-windows}" && pwd)
pattern=${2:-}
prefix=$("$root/scripts/build-windows-deps.sh" --print-prefix)
start=$SECONDS

work=$(mktemp -d /tmp/koraven-wine-XXXXXX)
xvfb_pid= wm_pid=
export WINEPREFIX=$work/prefix WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
stop() {
    WINEPREFIX=$work/prefix wineserver -k 2>/dev/null || true
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && wait "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap stop EXIT

# Xvfb picks a free display itself and writes its number.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$(cat "$work/display")
icewm >/dev/null 2>&1 &
wm_pid=$!

wine=/usr/lib/wine/wine64
"$wine" wineboot -i >/dev/null 2>&1
wineserver -w
# The DLLs the tests load: the Windows libraries and the mingw-w64 runtime;
# Qt's plugins from the prefix (the offscreen platform of the widget tests).
runtime=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")
winpthread=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libwinpthread-1.dll)")
WINEPATH="$(winepath -w "$prefix/bin");$(winepath -w "$runtime");$(winepath -w "$winpthread")"
QT_PLUGIN_PATH=$(winepath -w "$prefix/plugins")
export WINEPATH QT_PLUGIN_PATH

# Each program's whole output stays in BUILD-DIR/wine-logs.
mkdir -p "$dir/wine-logs"
passed=0 failed=0 skipped=0
while IFS= read -r program; do
    name=$(basename "$program" .exe)
    [[ -z "$pattern" || "$name" == *"$pattern"* ]] || continue
    log=$dir/wine-logs/$name.log
    program_start=$SECONDS
    # From the program's own folder, as the tests are run on Linux.
    (cd "$(dirname "$program")" && timeout 900 "$wine" "$program" --gtest_color=no) \
        >"$log" 2>&1 || true
    ok=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) test.*/\1/p' "$log" | tail -n 1)
    bad=$(sed -n 's/^\[  FAILED  \] \([0-9]*\) test.*/\1/p' "$log" | tail -n 1)
    skip=$(sed -n 's/^\[  SKIPPED \] \([0-9]*\) test.*/\1/p' "$log" | tail -n 1)
    if ! grep -q '^\[==========\] .* ran\.' "$log"; then
        bad=$(( ${bad:-0} + 1 ))
        echo "$name: ended without its report; the end of its output:"
        tail -n 20 "$log"
    elif [ "${bad:-0}" -gt 0 ]; then
        grep -E '^\[  FAILED  \] [^ ]+$' "$log"
    fi
    echo "$name: ${ok:-0} passed, ${bad:-0} failed, ${skip:-0} skipped ($((SECONDS - program_start)) s)"
    passed=$((passed + ${ok:-0})) failed=$((failed + ${bad:-0})) skipped=$((skipped + ${skip:-0}))
done < <(find "$dir/tests" -name '*_tests.exe' | sort)

echo "Windows tests under Wine: $((SECONDS - start)) s"
echo "$passed passed, $failed failed, $skipped skipped"
[ "$failed" -eq 0 ]
