#!/usr/bin/env bash
# The demo, without any card reader: makes sure pcscd runs with the virtual
# reader driver, starts the built KORAVEN with a settings file and data folder
# of its own, and plays a sample card into "Virtual PCD 00 00" a few seconds
# later. The card is pulled and inserted again when Enter is pressed in this
# terminal, or every KORAVEN_DEMO_INTERVAL seconds (30); closing the window
# ends the demo.
#   scripts/demo.sh [BUILD-DIR] [program options...]
# KORAVEN_DEMO_DIR names the demo's folder (a new temporary one otherwise),
# KORAVEN_DEMO_CARD another card file.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$root/build}
shift || true
interval=${KORAVEN_DEMO_INTERVAL:-30}
card=${KORAVEN_DEMO_CARD:-$root/tools/cards/somchai.card}
demo=${KORAVEN_DEMO_DIR:-$(mktemp -d "${TMPDIR:-/tmp}/koraven-demo.XXXXXX")}
as_root=()
[ "$(id -u)" -ne 0 ] && as_root=(sudo)

lists_virtual_reader() {
    local found
    found=$("$dir/app/koraven" --diagnose 2>/dev/null || true)
    grep -q '^  reader "Virtual PCD 00 00"' <<<"$found"
}

# pcscd loads its reader drivers when it starts: one started before
# vsmartcard-vpcd was installed is started again.
if ! lists_virtual_reader; then
    if [ -s /run/pcscd/pcscd.pid ]; then
        "${as_root[@]}" kill "$(cat /run/pcscd/pcscd.pid)" || true
        sleep 1
    fi
    "$root/scripts/start-pcscd.sh"
    for _ in $(seq 50); do
        lists_virtual_reader && break
        sleep 0.2
    done
    lists_virtual_reader || {
        echo "demo: pcscd does not list \"Virtual PCD 00 00\" (is vsmartcard-vpcd installed?)" >&2
        exit 1
    }
fi

mkdir -p "$demo/data"
[ -f "$demo/koraven.INI" ] ||
    printf '[MAIN]\r\nAUTORUN=1\r\nAUTOSAVE=1\r\nPICTURE=1\r\n[CONFIG]\r\nPATH=%s\r\n' \
        "$demo/data" >"$demo/koraven.INI"

pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true' EXIT
trap 'exit 143' TERM INT HUP
(cd "$dir/app" && exec ./koraven --no-splash --ini "$demo/koraven.INI" "$@") &
program=$!
pids+=("$program")

sleep 3
rm -f "$demo/card-input"
mkfifo "$demo/card-input"
"$dir/tools/koraven-vcard" "$card" <"$demo/card-input" >/dev/null &
pids+=("$!")
exec 3>"$demo/card-input"

echo "KORAVEN demo: the sample card $(basename "$card") is in \"Virtual PCD 00 00\"."
echo "  Records go to $demo/data/KORAVEN/Data.txt"
echo "  Press Enter to pull the card and insert it again (every ${interval} s without a key);"
echo "  close the KORAVEN window to end the demo."
while kill -0 "$program" 2>/dev/null; do
    waited=0
    while [ "$waited" -lt "$interval" ] && kill -0 "$program" 2>/dev/null; do
        if [ -t 0 ]; then
            read -r -t 1 && break
        else
            sleep 1
        fi
        waited=$((waited + 1))
    done
    kill -0 "$program" 2>/dev/null || break
    echo pull >&3
    sleep 1
    echo insert >&3
done
