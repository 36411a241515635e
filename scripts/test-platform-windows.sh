#!/usr/bin/env bash
# Builds the platform room and its tests for 64-bit Windows (mingw-w64) and
# runs them under Wine in a Wine prefix of their own, made and removed here.
#   scripts/test-platform-windows.sh [PREFIX]
# PREFIX holds GoogleTest built for mingw; by default the prefix of
# scripts/build-windows-deps.sh.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
prefix=${1:-$(bash "$root/scripts/build-windows-deps.sh" --print-prefix)}
build=$root/build-windows-platform
cmake --fresh -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DCMAKE_PREFIX_PATH="$prefix" \
    -DKORAVEN_PLATFORM_ONLY=ON >/dev/null
cmake --build "$build"

export WINEPREFIX
WINEPREFIX=$(mktemp -d /tmp/koraven-wine-XXXXXX)
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
# The C++ runtime's DLLs of the compiler.
export WINEPATH="$(dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)");/usr/x86_64-w64-mingw32/lib"
stop_wine() {
    wineserver -k 2>/dev/null || true
    rm -rf "$WINEPREFIX"
}
trap stop_wine EXIT
wineboot -i >/dev/null 2>&1
(cd "$build" && /usr/lib/wine/wine64 tests/platform/platform_tests.exe)
