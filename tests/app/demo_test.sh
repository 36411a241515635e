#!/usr/bin/env bash
# `scripts/run.sh --demo` on a private X server, with nobody at the keyboard:
# within a minute the sample card's record is in the demo's Data.txt, and
# the demo's own settings file was used.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=scripts/x-session.sh
. "$root/scripts/x-session.sh"
start_x_session
demo=$(mktemp -d)
on_exit "rm -rf '$demo'"

KORAVEN_DEMO_DIR=$demo KORAVEN_DEMO_INTERVAL=5 setsid bash "$root/scripts/run.sh" --demo \
    </dev/null >"$demo/output.txt" 2>&1 &
on_exit "kill -- -$! 2>/dev/null"

for _ in $(seq 60); do
    if grep -q 3409900123451 "$demo/data/KORAVEN/Data.txt" 2>/dev/null; then
        records=$(($(wc -l <"$demo/data/KORAVEN/Data.txt") - 1))
        echo "demo: $records record(s) in Data.txt"
        grep -q '^AUTORUN=1' "$demo/koraven.INI" || { echo "the demo's settings file is not its own"; exit 1; }
        exit 0
    fi
    sleep 1
done
echo "demo: no record in $demo/data/KORAVEN/Data.txt within a minute" >&2
cat "$demo/output.txt" >&2
exit 1
