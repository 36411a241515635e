#!/usr/bin/env bash
# Builds KORAVEN's Debian package into the build folder (the same folder the
# run and test commands use) and prints its path.
#   scripts/package.sh [BUILD-DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$root/build}
# The package installs under /usr, also from a build folder made before.
"$root/scripts/build.sh" "$dir" -DCMAKE_INSTALL_PREFIX=/usr >&2
rm -f "$dir"/koraven_*.deb
(cd "$dir" && cpack -G DEB >&2)
ls "$dir"/koraven_*.deb
