#!/usr/bin/env bash
# Cross-builds KORAVEN, its tools and its tests for 64-bit Windows with
# mingw-w64, and makes the folder that runs on Windows as it is:
#   scripts/build-windows.sh [BUILD-DIR]
# The Windows libraries come from the cache (scripts/build-windows-deps.sh
# builds them there the first time). BUILD-DIR is build-windows by default;
# the folder is BUILD-DIR/KORAVEN: koraven.exe (the window program),
# koraven.com (its console twin, which shells prefer), rep01.lrf, the DLLs
# and Qt's plugins. Its last line printed is the folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$root/build-windows}
prefix=$("$root/scripts/build-windows-deps.sh" | tail -n 1)

cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_PREFIX_PATH="$prefix" -DQT_HOST_PATH=/usr >/dev/null
cmake --build "$dir"

folder=$dir/KORAVEN
rm -rf "$folder"
"$root/scripts/windows-folder.sh" --prefix "$prefix" "$folder" \
    "$dir/app/koraven.exe" "$dir/app/koraven.com" >/dev/null
cp "$root/resources/rep01.lrf" "$folder/"
echo "$folder"
