#!/usr/bin/env bash
# The program killed at the exact system call of each dangerous moment (strace
# injects SIGKILL there), then started again and a card read: Data.txt holds
# only its header and whole records, a photo is whole or absent, the settings
# file keeps all its keys, the program comes up, the next read adds exactly
# one record, and no temporary file of the program is left.
#   kill_test.sh PROGRAM VCARD CARDS_DIR
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
program=$1 vcard=$2 cards=$3
# shellcheck source=scripts/x-session.sh
. "$root/scripts/x-session.sh"

fail() {
    echo "kill_test: $*" >&2
    exit 1
}

"$root/scripts/start-pcscd.sh"
start_x_session
work=$(mktemp -d)
on_exit "rm -rf '$work'"
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
data=$work/data
mkdir "$data"
ini=$work/koraven.INI
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
printf '[MAIN]\r\nAUTORUN=1\r\nAUTOSAVE=1\r\nPICTURE=1\r\n[CONFIG]\r\nPATH=%s\r\n[SERVICE]\r\nPORT=%s\r\n' \
    "$data" "$port" >"$ini"
log=$data/KORAVEN/Data.txt
cid=3409900123451
photo=$data/KORAVEN/$cid.jpg
lock=$XDG_RUNTIME_DIR/koraven/instance-$(printf '%s' "$(realpath "$ini")" | sha256sum | cut -c1-24).lock
program_pid=
card_pid=

# A photo is whole when it holds the card's picture (the card pads it).
whole_photo() {
    [ -f "$photo" ] && cmp -s -n "$(stat -c %s "$cards/somchai.jpg")" "$photo" "$cards/somchai.jpg"
}
listening() { (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; }
records() { [ -f "$log" ] && echo $(($(grep -c "$cid" "$log" || true))) || echo 0; }
has_records() { [ "$(records)" -eq "$1" ]; }

# start [strace options...]: the window with its service, under strace when
# options are given.
start() {
    if [ $# -gt 0 ]; then
        strace -f -qq -o /dev/null "$@" "$program" --no-splash --service --ini "$ini" \
            >>"$work/program.txt" 2>&1 &
    else
        "$program" --no-splash --service --ini "$ini" >>"$work/program.txt" 2>&1 &
    fi
    program_pid=$!
    on_exit "kill -9 $program_pid 2>/dev/null"
}

stop() {
    kill "$program_pid" 2>/dev/null || true
    wait_for 10 bash -c "! kill -0 $program_pid" || kill -9 "$program_pid" 2>/dev/null || true
    wait "$program_pid" 2>/dev/null || true
}

insert_card() {
    "$vcard" "$cards/somchai.card" </dev/null >/dev/null 2>&1 &
    card_pid=$!
    on_exit "kill $card_pid 2>/dev/null"
}

pull_card() {
    kill "$card_pid" 2>/dev/null || true
    wait "$card_pid" 2>/dev/null || true
    sleep 0.5 # pcscd sees the reader empty
}

killed() { ! kill -0 "$program_pid" 2>/dev/null; }

# The files as a stopped program may leave them.
check_files() {
    local moment=$1
    if [ -s "$log" ]; then
        local header
        header=$(head -n 1 "$log" | tr -d '\r')
        [[ $header == วันที่,เวลา,* ]] || fail "$moment: Data.txt starts with no header: $header"
        local columns
        columns=$(awk -F, 'NR > 1 && NF != 32 { print NR ": " NF }' "$log")
        [ -z "$columns" ] || fail "$moment: lines that are no whole record: $columns"
    fi
    if [ -e "$photo" ]; then
        whole_photo || fail "$moment: the photo is not whole"
    fi
    for key in AUTORUN=1 AUTOSAVE=1 PICTURE=1 "PATH=$data" "PORT=$port"; do
        grep -q "^$key" "$ini" || fail "$moment: the settings file lost $key"
    done
}

# The program starts again, reads exactly one more record, and leaves no
# temporary file.
check_recovery() {
    local moment=$1 before
    before=$(records)
    start
    wait_for 20 listening || fail "$moment: the program did not come up again: $(tail -n 5 "$work/program.txt")"
    insert_card
    wait_for 30 has_records $((before + 1)) ||
        fail "$moment: the next read gave $(($(records) - before)) records"
    wait_for 20 whole_photo || fail "$moment: the next photo is not whole"
    pull_card
    stop
    check_files "$moment, then a read"
    local left
    left=$(find "$work" -name '*.tmp')
    [ -z "$left" ] || fail "$moment: temporary files are left: $left"
    echo "== $moment: the program came up again, one more record, nothing left over"
}

main_window() { xdotool search --onlyvisible --name "^KORAVEN 2" | head -n 1; }
shown() { xdotool search --onlyvisible --name "$1" >/dev/null; }

# The options dialog (the fifth button of the tool bar) closed with OK.
options_ok() {
    xdotool mousemove --window "$(main_window)" 266 26 click 1
    wait_for 10 shown "การตั้งค่า" || fail "no options dialog"
    xdotool windowactivate --sync "$(xdotool search --onlyvisible --name "การตั้งค่า" | head -n 1)" key Return
}

# The window closed, and the question answered "ใช่" (its default is "ไม่ใช่").
exit_yes() {
    xdotool windowactivate --sync "$(main_window)" key alt+F4
    wait_for 10 shown "Please Confirm" || fail "no exit question"
    xdotool windowactivate --sync "$(xdotool search --onlyvisible --name "Please Confirm" | head -n 1)" \
        key shift+Tab space
}

# kill_at MOMENT ACTION LEFT STRACE-OPTIONS...: kills the program at the call
# the options choose, once the action (nothing, a card, the options' OK, the
# exit) has been taken; LEFT, when not "-", is the temporary file the kill
# must have left (so it struck where it was meant to).
kill_at() {
    local moment=$1 action=$2 left=$3
    shift 3
    start "$@"
    if [ "$action" != nothing ]; then
        wait_for 20 listening || fail "$moment: the program did not come up: $(tail -n 5 "$work/program.txt")"
        wait_for 10 main_window || fail "$moment: no window"
        case $action in
        card) insert_card ;;
        options) options_ok ;;
        exit) exit_yes ;;
        esac
    fi
    wait_for 40 killed || fail "$moment: the program was never stopped there"
    wait "$program_pid" 2>/dev/null || true
    [ "$action" = card ] && pull_card
    if [ "$left" != - ]; then
        compgen -G "$left.*.tmp" >/dev/null || fail "$moment: the kill struck elsewhere: $(tail -n 3 "$work/program.txt")"
    fi
    check_files "$moment"
    check_recovery "$moment"
}

# strace finds a write or a lock by the file it goes to (-P), but not a
# rename by its new name: those are counted. At start the program renames its
# local socket into place, then the settings file when it makes its program
# token (a settings file without one); in a read it renames the temporary
# photo, then the photo copy; at the options' OK and at the exit, the settings
# file.
renames=rename,renameat,renameat2
kill_rename() { printf '%s ' -e "trace=$renames" -e "inject=$renames:signal=KILL:when=$1"; }
# shellcheck disable=SC2046
kill_at "the settings saved at start-up" nothing "$ini" $(kill_rename 2)
kill_at "the lock written at start-up" nothing - \
    -e trace=write,pwrite64 -e inject=write,pwrite64:signal=KILL:when=1 -P "$lock"
rm -f "$log"
kill_at "the first write to a new Data.txt" card - \
    -e trace=write -e inject=write:signal=KILL:when=1 -P "$log"
kill_at "a record appended" card - -e trace=write -e inject=write:signal=KILL:when=1 -P "$log"
rm -f "$photo"
# shellcheck disable=SC2046
kill_at "the photo put in place" card "$photo" $(kill_rename 3)
# shellcheck disable=SC2046
kill_at "the options saved at OK" options "$ini" $(kill_rename 2)
# shellcheck disable=SC2046
kill_at "the settings saved at the exit" exit "$ini" $(kill_rename 2)
echo "kill_test: every moment passed"
