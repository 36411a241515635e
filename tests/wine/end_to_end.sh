#!/usr/bin/env bash
# The Windows program end to end under Wine, with the real pcscd, its vpcd
# readers and the virtual card, reached through the tests' own winscard.dll
# (tests/support/winscard_bridge), each result set against what the Linux
# program gives for the same card and settings:
#   1. `koraven --read` from Wine's cmd.exe (the console twin koraven.com):
#      the same JSON, the same words on standard error and the same exit code
#      as the Linux program, for each row of the table below;
#   2. the window (koraven.exe) in automatic mode with auto-save: Data.txt and
#      the photo byte for byte those of the Linux window;
#   3. Data.txt held by another Windows program that shares it with readers
#      only, during two reads: both records wait, one message box says so, and
#      once the file is let go both are appended, in order, once each;
#   4. pcscd stopped and started between two cards: the next card is read.
#      That pcscd is a pool of scripts/start-pcscd.sh of this test's own, so
#      the shared one is never stopped.
#   tests/wine/end_to_end.sh [LINUX-BUILD] [WINDOWS-BUILD]
# LINUX-BUILD (build by default) gives the Linux program and koraven-vcard,
# WINDOWS-BUILD (build-windows) the folder KORAVEN and hold_data_file.exe.
# The readers are shared: run it under their lock,
#   flock /tmp/koraven-readers.lock tests/wine/end_to_end.sh
# Every process it starts is stopped by its id (Wine's with wineserver -k).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
linux=$(cd "${1:-$root/build}" && pwd)
windows=$(cd "${2:-$root/build-windows}" && pwd)
program=$linux/app/koraven
vcard=$linux/tools/koraven-vcard
cards=$root/tools/cards
holder=$windows/tests/wine/hold_data_file.exe
bridge=$windows/winscard_bridge
own_pool=${KORAVEN_WINE_POOL:-6}
start=$SECONDS
# shellcheck source=scripts/x-session.sh
. "$root/scripts/x-session.sh"

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
pass() { echo "ok: $*"; }

bash "$root/tests/support/winscard_bridge/build.sh" "$bridge" >/dev/null
work=$(mktemp -d /tmp/koraven-wine-e2e-XXXXXX)
on_exit "rm -rf '$work'"
start_x_session

# --- the Wine prefix, with the tests' winscard.dll and the program's folder ---
wine=/usr/lib/wine/wine64
# The Windows user is named in Thai letters (Wine takes the name from USER):
# the settings, temporary and documents folders are under C:\users\สมชาย.
# Wine links the profile's folders to HOME's: a home of the test's own.
user=สมชาย
export USER=$user HOME=$work/home
mkdir -p "$HOME"
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winscard=n"
"$wine" wineboot -i >"$work/wineboot.log" 2>&1
wineserver=/usr/lib/wine/wineserver
on_exit "WINEPREFIX='$WINEPREFIX' $wineserver -k"
cp "$bridge/winscard.dll" "$WINEPREFIX/drive_c/windows/system32/"
drive=$WINEPREFIX/drive_c
cp -r "$windows/KORAVEN" "$drive/KORAVEN"
cp "$holder" "$drive/"
booted=$SECONDS

# The same settings on both systems but the data folder.
settings() { # DATA-FOLDER
    printf '[MAIN]\r\nAUTORUN=1\r\nAUTOSAVE=1\r\nPICTURE=1\r\n[CONFIG]\r\nPATH=%s\r\n' "$1"
}
linux_data=$work/linux-data
linux_ini=$work/linux/koraven.INI
mkdir -p "$work/linux" "$linux_data"
settings "$linux_data" >"$linux_ini"
windows_data='C:\data'
mkdir -p "$drive/data"
settings "$windows_data" >"$drive/KORAVEN/koraven.INI"
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"

# --- the readers, the card and the helpers --------------------------------------
"$root/scripts/start-pcscd.sh" 2>/dev/null
# start_helper NAME [ENV...]: the winscard.dll's Linux helper; its address in
# $work/NAME.port.
start_helper() {
    local name=$1
    shift
    env "$@" "$bridge/koraven-winscard-bridge" --port-file "$work/$name.port" \
        >"$work/$name.helper.txt" 2>&1 &
    on_exit "kill $!"
    wait_for 15 test -s "$work/$name.port" || { echo "the helper $name did not start"; exit 1; }
}
start_helper shared
export KORAVEN_WINSCARD_BRIDGE
KORAVEN_WINSCARD_BRIDGE=$(cat "$work/shared.port")

card_pid=
# insert NAME [PORT [VCARD-OPTIONS...]]: the card NAME in the reader of PORT
# (35963 "Virtual PCD 00 00" by default).
insert() {
    local name=$1 port=${2:-35963}
    shift $(($# > 1 ? 2 : 1))
    "$vcard" --port "$port" "$@" "$cards/$name.card" </dev/null >"$work/card.txt" 2>&1 &
    card_pid=$!
    on_exit "kill $card_pid 2>/dev/null"
    wait_for 15 grep -qx inserted "$work/card.txt" || echo "the card $name did not go in"
}
# pull [READER-NUMBER]: the card out, and pcscd sees the reader empty.
pull() {
    kill "$card_pid" 2>/dev/null || true
    wait "$card_pid" 2>/dev/null || true
    card_pid=
    wait_for 15 reader_empty "${1:-00}" || echo "the reader stays full"
}
reader_empty() {
    local said
    said=$(env -u DISPLAY "$program" --diagnose 2>/dev/null || true)
    grep -qF "reader \"Virtual PCD 00 $1\": no card" <<<"$said"
}

# --- 1. koraven --read from cmd.exe -----------------------------------------------
# What must differ: the time of the read ("readTime", hh:mm, which may turn
# between the two reads), and Windows' line ends (CR LF) on standard output
# and error.
normalised() { sed -e 's/\r$//' -e 's/"readTime": *"[0-9][0-9]:[0-9][0-9]"/"readTime": "hh:mm"/' "$1"; }
# read_both NAME ARGS...: the read on Linux and under Wine; exit codes in
# $linux_exit and $windows_exit, outputs in $work/NAME.{linux,windows}.{out,err}.
read_both() {
    local name=$1
    shift
    linux_exit=0 windows_exit=0
    env -u DISPLAY "$program" --read --ini "$linux_ini" "$@" \
        >"$work/$name.linux.out" 2>"$work/$name.linux.err" || linux_exit=$?
    (cd "$drive/KORAVEN" && "$wine" cmd /c koraven --read "$@") \
        >"$work/$name.windows.out" 2>"$work/$name.windows.err" || windows_exit=$?
}
# The cases: name | card (name:port:vcard options, or -) | arguments | exit code.
read_cases=(
    "a Thai card in the first reader|somchai:35963:|--timeout 10|0"
    "a Thai card in the second reader|malee:35964:|--timeout 10|0"
    "no card within the timeout|-|--timeout 2|5"
    "a card that is not a Thai ID card|john:35963:--kind visa|--timeout 10|6"
)
for row in "${read_cases[@]}"; do
    IFS='|' read -r name card arguments expected <<<"$row"
    file=${name// /_}
    if [ "$card" != - ]; then
        IFS=':' read -r card_name port options <<<"$card"
        # shellcheck disable=SC2086 # the options are words
        insert "$card_name" "$port" $options
    fi
    # shellcheck disable=SC2086
    read_both "$file" $arguments
    [ "$card" = - ] || pull "0$((port - 35963))"
    what="--read, $name:"
    [ "$linux_exit" -eq "$expected" ] || fail "$what the Linux program ended with $linux_exit, not $expected"
    [ "$windows_exit" -eq "$expected" ] ||
        fail "$what the Windows program ended with $windows_exit, not $expected: $(cat "$work/$file.windows.err")"
    if ! diff <(normalised "$work/$file.linux.out") <(normalised "$work/$file.windows.out") \
        >"$work/$file.diff"; then
        fail "$what the JSON differs:"
        head -n 20 "$work/$file.diff"
    elif ! diff <(normalised "$work/$file.linux.err") <(normalised "$work/$file.windows.err") \
        >"$work/$file.diff"; then
        fail "$what standard error differs:"
        cat "$work/$file.diff"
    else
        pass "$what exit $windows_exit, $(wc -c <"$work/$file.windows.out") bytes of JSON as on Linux"
    fi
done

# --- 2. the window in automatic mode with auto-save -------------------------------
read_done=$SECONDS
window_pid=
# linux_window / windows_window: the window of each system, on the X server.
linux_window() {
    "$program" --no-splash --ini "$linux_ini" >"$work/linux-window.txt" 2>&1 &
    window_pid=$!
    on_exit "kill $window_pid 2>/dev/null"
}
windows_window() {
    (cd "$drive/KORAVEN" && exec "$wine" 'C:\KORAVEN\koraven.exe' --no-splash) \
        >"$work/windows-window.txt" 2>&1 &
    window_pid=$!
    on_exit "kill $window_pid 2>/dev/null"
}
stop_window() {
    kill "$window_pid" 2>/dev/null || true
    wait "$window_pid" 2>/dev/null || true
}
# records FOLDER CID: how many records of CID Data.txt in FOLDER holds.
records() { grep -c "$2" "$1/KORAVEN/Data.txt" 2>/dev/null || true; }
has_record() { [ "$(records "$1" "$2")" -ge "${3:-1}" ] && [ -f "$1/KORAVEN/$2.jpg" ]; }
# What must differ in Data.txt: the time of the read (the second column), and
# the photo's folder in the last column, as each system writes it
# (/tmp/.../linux-data/KORAVEN/ and C:\data\KORAVEN\).
normalised_log() { # FILE PHOTO-FOLDER-TEXT
    sed -e 's/^\([^,]*\),[0-9][0-9]:[0-9][0-9],/\1,hh:mm,/' -e "s|,$2\([0-9]*\.jpg\)\r\$|,<data>/KORAVEN/\1\r|" "$1"
}
somchai=3409900123451
linux_window
insert somchai
wait_for 60 has_record "$linux_data" "$somchai" || fail "the Linux window wrote no record"
stop_window
pull
windows_window
insert somchai
wait_for 60 has_record "$drive/data" "$somchai" ||
    fail "the Windows window wrote no record: $(cat "$work/windows-window.txt")"
pull
if ! diff <(normalised_log "$linux_data/KORAVEN/Data.txt" "$linux_data/KORAVEN/") \
    <(normalised_log "$drive/data/KORAVEN/Data.txt" "C:\\\\data\\\\KORAVEN\\\\") >"$work/log.diff"; then
    fail "the window: Data.txt differs:"
    cat "$work/log.diff"
else
    pass "the window: Data.txt as on Linux ($(wc -c <"$drive/data/KORAVEN/Data.txt") bytes)"
fi
if cmp "$linux_data/KORAVEN/$somchai.jpg" "$drive/data/KORAVEN/$somchai.jpg"; then
    pass "the window: the photo byte for byte as on Linux ($(wc -c <"$drive/data/KORAVEN/$somchai.jpg") bytes)"
else
    fail "the window: the photo differs"
fi
window_done=$SECONDS

# --- 3. Data.txt held by another Windows program during two reads ----------------
# The window of 2 goes on. hold_data_file.exe opens Data.txt as a spreadsheet
# does, sharing it with readers only, and lets it go on a line of input.
log=$drive/data/KORAVEN/Data.txt
waiting=$log.waiting
malee=3100500456783 john=1101700987655
mkfifo "$work/holder.in"
"$wine" 'C:\hold_data_file.exe' 'C:\data\KORAVEN\Data.txt' <"$work/holder.in" \
    >"$work/holder.txt" 2>&1 &
holder_pid=$!
on_exit "kill $holder_pid 2>/dev/null"
exec {holder_in}>"$work/holder.in"
wait_for 15 grep -q '^held' "$work/holder.txt" || fail "Data.txt was not held: $(cat "$work/holder.txt")"
cp "$log" "$work/held.txt"
# Wine keeps the share mode between its processes: another cannot append.
# (cmd.exe's exit code says nothing of a failed redirection: the file does.)
"$wine" cmd /c 'echo x>>C:\data\KORAVEN\Data.txt' >"$work/other-writer.txt" 2>&1 || true
if cmp -s "$log" "$work/held.txt"; then
    pass "held Data.txt: Wine refuses another Windows program's write ($(tr -d '\r' <"$work/other-writer.txt"))"
else
    fail "held Data.txt: another Windows program could write it"
fi
records_waiting() { grep -c '^record ' "$waiting" 2>/dev/null || true; }
waits() { [ "$(records_waiting)" -ge "$1" ]; }
# The message boxes are windows under the main window's title.
title='KORAVEN 2.3 : '
windows_shown() { xdotool search --onlyvisible --name "^$title" 2>/dev/null | wc -l; }
shown=$(windows_shown)
[ "$shown" -eq 1 ] || fail "held Data.txt: $shown windows are shown before the reads, not the window alone"
insert malee
wait_for 60 waits 1 || fail "held Data.txt: malee's record does not wait"
pull
insert john
wait_for 60 waits 2 || fail "held Data.txt: john's record does not wait"
pull
cmp -s "$log" "$work/held.txt" || fail "held Data.txt: it changed while held"
shown=$(windows_shown)
[ "$shown" -eq 2 ] || fail "held Data.txt: $shown windows are shown, not the window and one message"
echo >&"$holder_in"
wait_for 15 grep -q '^let go' "$work/holder.txt" || fail "the holder did not let go"
written() { [ ! -e "$waiting" ] && [ "$(records "$drive/data" "$john")" -ge 1 ]; }
wait_for 60 written || fail "held Data.txt: the waiting records were not written once it was let go"
numbers=$(grep -oE "\"($somchai|$malee|$john)\"" "$log" | tr -d '"' | tr '\n' ' ')
if [ "$numbers" = "$somchai $malee $john " ] && [ "$(head -c "$(stat -c %s "$work/held.txt")" "$log" | cmp - "$work/held.txt" && echo same)" = same ]; then
    pass "held Data.txt: both records appended in order once let go, in one message ($(windows_shown) windows)"
else
    fail "held Data.txt: Data.txt holds the records $numbers"
fi
held_done=$SECONDS

# --- 4. pcscd stopped and started between two cards --------------------------------
# A pool of this test's own (scripts/start-pcscd.sh), with readers of the same
# names on ports of their own, and a helper of its own.
stop_window
pool_run=/tmp/koraven-pcsc-pool-$own_pool/run
pool_port=$((35963 + 2 * own_pool))
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo -n)
stop_own_pcscd() {
    local pid
    pid=$(tr -d '\0' <"$pool_run/pcscd.pid" 2>/dev/null || true)
    [ -n "$pid" ] && "${as_root[@]}" kill "$pid" 2>/dev/null || return 0
    while kill -0 "$pid" 2>/dev/null; do sleep 0.1; done
}
"$root/scripts/start-pcscd.sh" "$own_pool" 2>/dev/null
on_exit stop_own_pcscd
wait_for 15 test -S "$pool_run/pcscd.comm" || fail "the pool's pcscd did not start"
start_helper own PCSCLITE_CSOCK_NAME="$pool_run/pcscd.comm"
KORAVEN_WINSCARD_BRIDGE=$(cat "$work/own.port") windows_window
export PCSCLITE_CSOCK_NAME=$pool_run/pcscd.comm # for pull's look at the reader
insert somchai "$pool_port"
wait_for 60 has_record "$drive/data" "$somchai" 2 || fail "pcscd restarted: the first card was not read"
pull
stop_own_pcscd
"$root/scripts/start-pcscd.sh" "$own_pool" 2>/dev/null
insert malee "$pool_port"
if wait_for 60 has_record "$drive/data" "$malee" 2; then
    pass "pcscd stopped and started between two cards: the next card is read"
else
    fail "pcscd stopped and started between two cards: the next card was not read"
fi
pull
unset PCSCLITE_CSOCK_NAME
stop_window
restarted_done=$SECONDS

# --- 5. the program's folder read-only: the settings under %APPDATA% ---------------
# Wine opens files in wineserver too: the folder is made read-only by a bind
# mount in a mount namespace of the test's own, with a wineserver started there.
"$wineserver" -k
if [ "$(id -u)" -eq 0 ]; then
    unshare -m --propagation private sh -c "mount --bind '$drive/KORAVEN' '$drive/KORAVEN' &&
        mount -o remount,bind,ro '$drive/KORAVEN' && cd '$drive/KORAVEN' &&
        '$wine' cmd /c koraven --diagnose; '$wineserver' -w" >"$work/read-only.txt" 2>&1 || true
    expected="Settings file: C:\\users\\$user\\AppData\\Roaming\\KORAVEN\\koraven.INI (writable)."
    if grep -qxF "$expected" <(sed 's/\r$//' "$work/read-only.txt"); then
        pass "a read-only program folder: the settings file is under %APPDATA% of the user $user"
    else
        fail "a read-only program folder: $(grep -F 'Settings file' "$work/read-only.txt")"
    fi
    # No data folder is set there: the user's Documents, named whole.
    if grep -qE "^Data folder: C:.users.$user.Documents \(writable\)" "$work/read-only.txt"; then
        pass "the user $user: the data folder is the user's Documents, named whole"
    else
        fail "the user $user: $(grep -F 'Data folder' "$work/read-only.txt")"
    fi
else
    echo "skipped: a read-only program folder (a bind mount needs root)"
fi

echo "end to end under Wine: $failures failed; Wine prefix $((booted - start)) s, --read" \
    "$((read_done - booted)) s, the window $((window_done - read_done)) s, held Data.txt" \
    "$((held_done - window_done)) s, pcscd restarted $((restarted_done - held_done)) s," \
    "read-only folder $((SECONDS - restarted_done)) s; in all $((SECONDS - start)) s"
[ "$failures" -eq 0 ]
