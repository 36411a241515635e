#!/usr/bin/env bash
# Builds the tests' winscard.dll and its test program for 64-bit Windows
# (mingw-w64, the posix thread model), and the Linux helper that the DLL hands
# every call to, into OUTDIR:
#   winscard.dll              for the Wine prefix's system folder (winscard=n)
#   bridge_test.exe           its tests (test.sh runs them)
#   koraven-winscard-bridge   the helper, linked with pcsc-lite
#   tests/support/winscard_bridge/build.sh OUTDIR
# The DLL and the test program link the compiler's runtime statically: they
# need nothing but the system's DLLs (kernel32, ws2_32, msvcrt).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
out=${1:?usage: build.sh OUTDIR}
mkdir -p "$out"

mingw=x86_64-w64-mingw32-g++-posix
command -v "$mingw" >/dev/null || {
    echo "build.sh: $mingw is missing (apt-get install g++-mingw-w64-x86-64-posix)" >&2
    exit 1
}
warnings=(-Wall -Wextra -Wpedantic -Werror)
windows=(-std=c++20 -O2 "${warnings[@]}" -D_WIN32_WINNT=0x0A00 -I"$root")
static=(-static -static-libgcc -static-libstdc++ -s)

"$mingw" "${windows[@]}" -shared -o "$out/winscard.dll" \
    -D'WINSCARDAPI=__declspec(dllexport)' -D'WINSCARDDATA=__declspec(dllexport)' \
    "$here"/dll/*.cpp "${static[@]}" -lws2_32 &
"$mingw" "${windows[@]}" -o "$out/bridge_test.exe" "$here/tests/bridge_test.cpp" "${static[@]}" &
# shellcheck disable=SC2046 # pkg-config's words are meant to split
g++ -std=c++20 -O2 "${warnings[@]}" -I"$root" $(pkg-config --cflags libpcsclite) \
    -o "$out/koraven-winscard-bridge" "$here"/helper/*.cpp $(pkg-config --libs libpcsclite) &
status=0
for job in $(jobs -p); do
    wait "$job" || status=1
done
exit "$status"
