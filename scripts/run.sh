#!/usr/bin/env bash
# Installs what is needed, builds, makes sure the PC/SC service runs, and
# starts KORAVEN. Arguments are passed to the program; `--demo` first plays a
# sample card into a virtual reader instead (scripts/demo.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$root/build"
if [ "${1:-}" = --demo ]; then
    shift
    exec "$root/scripts/demo.sh" "$root/build" "$@"
fi
pgrep -x pcscd >/dev/null || "$root/scripts/start-pcscd.sh"
cd "$root/build/app"
readers=$(./koraven --diagnose || true)
if ! awk '/^  reader "/ && !/"Virtual PCD/ { real = 1 } END { exit !real }' <<<"$readers"; then
    echo "No card reader is connected. To try KORAVEN with a sample card instead:"
    echo "    bash scripts/run.sh --demo"
fi
exec ./koraven "$@"
