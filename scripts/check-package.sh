#!/usr/bin/env bash
# Builds the Debian package, installs it on this machine and tries it the way
# a user would: lintian, the AppStream and desktop entry checks, the client
# script for counter pages in place, then the installed `koraven` started from
# PATH in a folder of its own on a private X server, a sample card read, and a
# print saved as PDF, which needs the installed report template.
#   scripts/check-package.sh [BUILD-DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$root/build}
# shellcheck source=scripts/x-session.sh
. "$root/scripts/x-session.sh"
as_root=()
[ "$(id -u)" -ne 0 ] && as_root=(sudo)

fail() {
    echo "check-package: $*" >&2
    exit 1
}

deb=$("$root/scripts/package.sh" "$dir" | tail -n 1)
echo "== $deb"
lintian --fail-on error --tag-display-limit 0 "$deb"
# What the package depends on must be enough to run it.
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -q --no-install-recommends \
    --reinstall "$deb" >/dev/null
appstreamcli validate --no-net /usr/share/metainfo/org.koraven.Koraven.metainfo.xml
desktop-file-validate /usr/share/applications/org.koraven.Koraven.desktop
[ "$(command -v koraven)" = /usr/bin/koraven ] || fail "koraven is not /usr/bin/koraven"
for page in koraven-client.js index.html example-page.js; do
    [ -s "/usr/share/koraven/web/$page" ] || fail "the package lacks /usr/share/koraven/web/$page"
done

"$root/scripts/start-pcscd.sh"
work=$(mktemp -d)
on_exit "rm -rf '$work'"
mkdir -p "$work/elsewhere" "$work/data"
printf '[MAIN]\r\nAUTORUN=1\r\nAUTOSAVE=1\r\n[CONFIG]\r\nPATH=%s\r\n' "$work/data" >"$work/koraven.INI"
start_x_session

(cd "$work/elsewhere" && HOME=$work exec koraven --no-splash --ini "$work/koraven.INI") &
on_exit "kill $! 2>/dev/null"
wait_for 20 xdotool search --onlyvisible --name "^KORAVEN 2" || fail "no main window appeared"
window=$(xdotool search --onlyvisible --name "^KORAVEN 2" | head -n 1)
echo "== the installed program's window is up"

sleep 2 # the card monitor has seen the empty readers
"$dir/tools/koraven-vcard" "$root/tools/cards/somchai.card" </dev/null >/dev/null 2>&1 &
on_exit "kill $! 2>/dev/null"
wait_for 30 grep -q 3409900123451 "$work/data/KORAVEN/Data.txt" || fail "the sample card was not read"
echo "== the sample card was read"

# The print button, the fourth of the tool bar (48-pixel buttons and separators).
xdotool mousemove --window "$window" 218 26 click 1
wait_for 10 xdotool search --onlyvisible --name "ตัวอย่างก่อนพิมพ์" ||
    fail "no print preview: the installed report template was not found"
preview=$(xdotool search --onlyvisible --name "ตัวอย่างก่อนพิมพ์" | head -n 1)
xdotool windowactivate --sync "$preview" key ctrl+s
wait_for 10 xdotool search --onlyvisible --name "บันทึกเป็น PDF" || fail "no save dialog"
sleep 0.5
xdotool key ctrl+a
xdotool type --delay 20 "$work/report.pdf"
xdotool key Return
wait_for 10 test -s "$work/report.pdf" || fail "no PDF was written"
text=$(pdftotext "$work/report.pdf" -)
grep -q "สมชาย" <<<"$text" || fail "the PDF lacks the card holder's name: $text"
echo "== printed to PDF with /usr/share/koraven/rep01.lrf from $work/elsewhere"
