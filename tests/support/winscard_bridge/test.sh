#!/usr/bin/env bash
# Runs the tests of the tests' winscard.dll end to end: builds it (build.sh),
# makes a fresh Wine prefix with it in the system folder as a native override,
# starts the helper and a virtual card in "Virtual PCD 00 00", and runs
# bridge_test.exe under Wine, doing each "ACTION VERB" it prints; for the
# tests that stop pcscd and need readers with Thai names, a pcscd of its own.
# Stops every process it started, by its id.
#   tests/support/winscard_bridge/test.sh [OUTDIR]
# OUTDIR (default build/winscard_bridge) receives the build. KORAVEN_VCARD
# names the virtual card tool (default build/tools/koraven-vcard);
# KORAVEN_PCSC_POOL a pool of readers of scripts/start-pcscd.sh (default 0,
# the system's pcscd). The readers are shared: run it under their lock,
#   flock /tmp/koraven-readers.lock tests/support/winscard_bridge/test.sh
# or set KORAVEN_BRIDGE_LOCK=FILE to have it take FILE's lock itself, after
# the prefix is made (the slow part) and only while it uses the readers.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
out=${1:-$root/build/winscard_bridge}
vcard=${KORAVEN_VCARD:-$root/build/tools/koraven-vcard}
pool=${KORAVEN_PCSC_POOL:-0}
start=$SECONDS

[ -x "$vcard" ] || {
    echo "test.sh: no virtual card tool at $vcard (cmake --build build --target koraven-vcard)" >&2
    exit 1
}
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
[ -x "$wine" ] || {
    echo "test.sh: no wine64 (apt-get install wine wine64)" >&2
    exit 1
}

bash "$here/build.sh" "$out"
built=$SECONDS

work=$(mktemp -d /tmp/koraven-bridge.XXXXXX)
[ "$pool" -eq 0 ] || export PCSCLITE_CSOCK_NAME=/tmp/koraven-pcsc-pool-$pool/run/pcscd.comm
port=$((35963 + 2 * pool))
helper_pid='' vcard_pid='' exe_pid='' lock_fd='' vcard_in='' exe_in=''
thai_helper_pid='' thai_pcscd_pid=''
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo -n)
booted=$built locked=$built

# shellcheck disable=SC2317 # run by the trap
cleanup() {
    for pid in $exe_pid $vcard_pid $helper_pid $thai_helper_pid; do
        if kill "$pid" 2>/dev/null; then
            wait "$pid" 2>/dev/null || true
        fi
    done
    if [ -n "$thai_pcscd_pid" ] && "${as_root[@]}" kill "$thai_pcscd_pid" 2>/dev/null; then
        while kill -0 "$thai_pcscd_pid" 2>/dev/null; do sleep 0.1; done
    fi
    WINEPREFIX=$work/prefix "$wineserver" -k 2>/dev/null || true
    rm -rf "$work"
    echo "winscard bridge: build $((built - start)) s, Wine prefix $((booted - built)) s," \
        "waiting for the readers $((locked - booted)) s, tests $((SECONDS - locked)) s"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

# --- the Wine prefix -----------------------------------------------------------
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winscard=n"
"$wine" wineboot -i >"$work/wineboot.log" 2>&1 || {
    cat "$work/wineboot.log" >&2
    exit 1
}
cp "$out/winscard.dll" "$WINEPREFIX/drive_c/windows/system32/winscard.dll"
booted=$SECONDS

if [ -n "${KORAVEN_BRIDGE_LOCK:-}" ]; then
    exec {lock_fd}>"$KORAVEN_BRIDGE_LOCK"
    flock "$lock_fd"
fi
locked=$SECONDS

# spawn IN OUT COMMAND...: starts COMMAND in the background with its standard
# input and output (and errors) from and to those files, without the lock's
# descriptor; its id is in $!.
spawn() {
    local in=$1 out=$2
    shift 2
    if [ -n "$lock_fd" ]; then
        "$@" <"$in" >"$out" 2>&1 {lock_fd}>&- &
    else
        "$@" <"$in" >"$out" 2>&1 &
    fi
}

# without_lock COMMAND...: runs COMMAND without the lock's descriptor.
without_lock() {
    if [ -n "$lock_fd" ]; then
        "$@" {lock_fd}>&-
    else
        "$@"
    fi
}

# wait_until WHAT COMMAND...: until COMMAND succeeds (15 s at most).
wait_until() {
    local what=$1 tries=0
    shift
    until "$@"; do
        tries=$((tries + 1))
        [ "$tries" -le 150 ] || {
            echo "test.sh: $what" >&2
            return 1
        }
        sleep 0.1
    done
}

# has_lines FILE TEXT COUNT: FILE has COUNT lines TEXT.
# shellcheck disable=SC2317 # run by wait_until
has_lines() {
    [ "$(grep -cx "$2" "$1" 2>/dev/null || true)" -ge "$3" ]
}

# wait_for_line FILE TEXT COUNT: until FILE has COUNT lines TEXT.
wait_for_line() {
    wait_until "no line \"$2\" in $1" has_lines "$@"
}

# A pcscd of the test's own, in a mount namespace whose /run/pcscd is a folder
# of the test (as scripts/start-pcscd.sh makes a pool), with vpcd readers
# named "เครื่องอ่าน 00 00" and "เครื่องอ่าน 00 01" on ports of their own
# (36003 and 36004). Nothing else uses it: the tests stop it and start it.
thai=$work/thai
start_thai_pcscd() {
    rm -f "$thai/run/pcscd.pid"
    without_lock "${as_root[@]}" unshare -m sh -c \
        "mount --bind '$thai/run' /run/pcscd && exec pcscd -c '$thai/conf'" </dev/null
    wait_until "no pcscd for the Thai readers" test -s "$thai/run/pcscd.pid"
    thai_pcscd_pid=$(tr -d '\0' <"$thai/run/pcscd.pid")
}

stop_thai_pcscd() {
    "${as_root[@]}" kill "$thai_pcscd_pid"
    while kill -0 "$thai_pcscd_pid" 2>/dev/null; do sleep 0.1; done
    thai_pcscd_pid=''
}

# That pcscd and a helper of its own; says the helper's address.
start_thai_readers() {
    mkdir -p "$thai/run" "$thai/conf"
    sed -e 's/^FRIENDLYNAME.*/FRIENDLYNAME "เครื่องอ่าน"/' \
        -e "s/0x8C7B/$(printf '0x%X' $((0x8C7B + 40)))/g" /etc/reader.conf.d/vpcd >"$thai/conf/vpcd"
    start_thai_pcscd
    spawn /dev/null "$work/thai-helper.out" env PCSCLITE_CSOCK_NAME="$thai/run/pcscd.comm" \
        "$out/koraven-winscard-bridge" --port-file "$work/thai-port"
    thai_helper_pid=$!
    wait_until "the helper for the Thai readers did not start" test -s "$work/thai-port"
    reply="done $(cat "$work/thai-port")"
}

act() {
    reply="done"
    case $1 in
    thai-readers) start_thai_readers ;;
    pull)
        echo pull >&"$vcard_in"
        pulls=$((pulls + 1))
        wait_for_line "$work/vcard.out" pulled "$pulls"
        ;;
    insert)
        echo insert >&"$vcard_in"
        insertions=$((insertions + 1))
        wait_for_line "$work/vcard.out" inserted "$insertions"
        ;;
    stop-thai-pcscd) stop_thai_pcscd ;;
    start-thai-pcscd) start_thai_pcscd ;;
    stop-helper)
        kill "$helper_pid"
        wait "$helper_pid" 2>/dev/null || true
        helper_pid=
        ;;
    *)
        echo "test.sh: unknown action $1" >&2
        return 1
        ;;
    esac
}

# --- the readers, the card and the helper ---------------------------------------
bash "$root/scripts/start-pcscd.sh" "$pool"
mkfifo "$work/vcard.in"
spawn "$work/vcard.in" "$work/vcard.out" "$vcard" --port "$port" "$root/tools/cards/somchai.card"
vcard_pid=$!
exec {vcard_in}>"$work/vcard.in"
wait_for_line "$work/vcard.out" inserted 1
insertions=1 pulls=0
spawn /dev/null "$work/helper.out" "$out/koraven-winscard-bridge" --port-file "$work/port"
helper_pid=$!
wait_until "the helper did not start" test -s "$work/port"
export KORAVEN_WINSCARD_BRIDGE
KORAVEN_WINSCARD_BRIDGE=$(cat "$work/port")

# --- the tests -------------------------------------------------------------------
mkfifo "$work/exe.in"
cp "$out/bridge_test.exe" "$work/"
spawn "$work/exe.in" "$work/exe.out" "$wine" "$work/bridge_test.exe"
exe_pid=$!
exec {exe_in}>"$work/exe.in"
while IFS= read -r line; do
    line=${line%$'\r'}
    echo "$line"
    case $line in
    "ACTION "*)
        act "${line#ACTION }"
        echo "$reply" >&"$exe_in"
        ;;
    esac
done < <(tail -n +1 -f --pid="$exe_pid" "$work/exe.out")
status=0
wait "$exe_pid" || status=$?
exe_pid=
exit "$status"
