#!/usr/bin/env bash
# Installs what is needed, builds, makes sure the PC/SC service runs, and
# starts KORAVEN. Arguments are passed to the program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$root/build"
if ! pgrep -x pcscd >/dev/null; then
    if [ "$(id -u)" -eq 0 ]; then pcscd; else sudo pcscd; fi
fi
# The report template "rep01.lrf" is looked up in the working folder.
cd "$root/build/app"
exec ./koraven "$@"
