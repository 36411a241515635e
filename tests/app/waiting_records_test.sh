#!/usr/bin/env bash
# Data.txt that cannot be written for a while, with the program itself, the
# real pcscd and the virtual card. Data.txt is made read-only by a read-only
# bind mount of it over itself, in a mount namespace of the program's own:
# even root cannot write it there, its folder stays writable, and nothing
# outside that program sees the mount.
#   1. The service without a window reads two cards: their records wait beside
#      Data.txt, and standard error says so at each.
#   2. It is killed; `koraven --read --log` reads a third card while Data.txt
#      is still read-only: its record waits behind the others (exit 9).
#   3. A program started with Data.txt writable again writes the three, in
#      order, once each: also when the program before was killed as it wrote
#      them to Data.txt, or right after, before it removed their file.
#   waiting_records_test.sh PROGRAM VCARD CARDS_DIR
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
program=$1 vcard=$2 cards=$3
# shellcheck source=scripts/x-session.sh
. "$root/scripts/x-session.sh"

fail() {
    echo "waiting_records_test: $*" >&2
    exit 1
}

"$root/scripts/start-pcscd.sh"
work=$(mktemp -d)
on_exit "rm -rf '$work'"
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset DISPLAY WAYLAND_DISPLAY
data=$work/data
mkdir -p "$data/KORAVEN"
log=$data/KORAVEN/Data.txt
waiting=$log.waiting
printf 'วันที่,เวลา\r\nold record\r\n' >"$log"
cp "$log" "$work/old.txt"
ini=$work/koraven.INI
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
printf '[MAIN]\r\nAUTORUN=1\r\nAUTOSAVE=1\r\n[CONFIG]\r\nPATH=%s\r\n[SERVICE]\r\nPORT=%s\r\n' \
    "$data" "$port" >"$ini"
read_only="mount --bind '$log' '$log' && mount -o remount,bind,ro '$log'"
refused="Data.txt cannot be written now (Cannot write the log file $log: Read-only file system)"
card_pid=

insert_card() {
    "$vcard" "$cards/$1.card" </dev/null >/dev/null 2>&1 &
    card_pid=$!
    on_exit "kill $card_pid 2>/dev/null"
}
pull_card() {
    kill "$card_pid" 2>/dev/null || true
    wait "$card_pid" 2>/dev/null || true
    sleep 0.5 # pcscd sees the reader empty
}
said() { grep -qF -- "$2" "$1"; }
records_waiting() { grep -c '^record ' "$waiting" || true; }

# 1. The service without a window, with Data.txt read-only.
unshare -m --propagation private sh -c "$read_only && exec '$program' --service --ini '$ini'" \
    2>"$work/service.txt" &
service_pid=$!
on_exit "kill -9 $service_pid 2>/dev/null"
listening() { (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; }
wait_for 20 listening || fail "the service did not come up: $(cat "$work/service.txt")"
insert_card somchai
wait_for 30 said "$work/service.txt" "koraven: $refused: 1 record waits to be written." ||
    fail "the first record was not said to wait: $(cat "$work/service.txt")"
pull_card
insert_card malee
wait_for 30 said "$work/service.txt" "koraven: $refused: 2 records wait to be written." ||
    fail "the second record was not said to wait: $(cat "$work/service.txt")"
pull_card
echo "== the service: two records wait, said on standard error"

# 2. Killed with two records waiting; a read from the command line adds a third.
kill -9 "$service_pid"
wait "$service_pid" 2>/dev/null || true
cmp -s "$log" "$work/old.txt" || fail "Data.txt changed while it was read-only"
[ "$(records_waiting)" -eq 2 ] || fail "$(records_waiting) records wait after the kill, not 2"
insert_card john
status=0
unshare -m --propagation private sh -c \
    "$read_only && exec '$program' --read --log --ini '$ini' --timeout 20" \
    >"$work/read.json" 2>"$work/read.txt" || status=$?
pull_card
[ "$status" -eq 9 ] || fail "--read --log ended with $status, not 9: $(cat "$work/read.txt")"
said "$work/read.txt" "koraven: $refused: 3 records wait to be written." ||
    fail "--read did not say that its record waits: $(cat "$work/read.txt")"
said "$work/read.json" 1101700987655 || fail "--read printed no card"
[ "$(records_waiting)" -eq 3 ] || fail "$(records_waiting) records wait after --read, not 3"
cmp -s "$log" "$work/old.txt" || fail "Data.txt changed while it was read-only"
echo "== --read --log: its record waits behind the two, exit 9"
cp "$waiting" "$work/waiting.kept"

# 3. Data.txt writable again: a start writes them, whenever the one before
# was stopped.
check_written() {
    local moment=$1
    status=0
    "$program" --read --ini "$ini" --timeout 1 >/dev/null 2>"$work/start.txt" || status=$?
    [ "$status" -eq 5 ] || fail "$moment: the start ended with $status: $(cat "$work/start.txt")"
    [ ! -e "$waiting" ] || fail "$moment: the waiting records' file is left"
    local numbers
    numbers=$(grep -oE '"(3409900123451|3100500456783|1101700987655)"' "$log" | tr -d '"' | tr '\n' ' ')
    [ "$numbers" = "3409900123451 3100500456783 1101700987655 " ] ||
        fail "$moment: Data.txt holds the records $numbers"
    [ "$(head -c "$(stat -c %s "$work/old.txt")" "$log")" = "$(cat "$work/old.txt")" ] ||
        fail "$moment: the old records changed"
    local columns
    columns=$(awk -F, 'NR > 2 && NF != 31 { print NR ": " NF }' "$log")
    [ -z "$columns" ] || fail "$moment: lines that are no whole record: $columns"
    echo "== $moment: the three records written once each, in order"
}
for moment in "killed at the write to Data.txt" "killed before the waiting file went" \
    "nothing stopped"; do
    cp "$work/old.txt" "$log"
    cp "$work/waiting.kept" "$waiting"
    case $moment in
    "killed at the write to Data.txt")
        trace=(-e trace=write -e inject=write:signal=KILL:when=1 -P "$log") ;;
    "killed before the waiting file went")
        trace=(-e "trace=unlink,unlinkat" -e "inject=unlink,unlinkat:signal=KILL:when=1" -P "$waiting") ;;
    *) trace=() ;;
    esac
    if [ ${#trace[@]} -gt 0 ]; then
        status=0
        strace -f -qq -o /dev/null "${trace[@]}" "$program" --read --ini "$ini" --timeout 1 \
            >/dev/null 2>&1 || status=$?
        [ "$status" -ne 5 ] || fail "$moment: the program was never stopped there"
        [ -e "$waiting" ] || fail "$moment: the kill struck after the waiting file went"
    fi
    check_written "$moment"
    said "$work/start.txt" "koraven: The 3 records that waited are written to Data.txt." ||
        fail "$moment: the start did not say so: $(cat "$work/start.txt")"
done
echo "waiting_records_test: nothing lost, nothing written twice"
