#!/usr/bin/env bash
# Fails when a file of a layer includes from a layer above its own. The
# layers, lowest first: platform (the system's services; every room may
# include it, and it includes nothing else of ours), pcsc, card, settings, then
# output and fillform (side by side: neither includes the other), then
# reading, then service and windows (side by side: neither includes the
# other, and the service types nothing, so it never includes fillform), then
# app, which starts the programs. Every include of the project names its
# folder, so the arrow shows in the line itself; an include without a folder,
# or from a folder that is no room, fails too. The system's twins inside
# platform (platform/posix/, platform/win32/) are platform's own.
#   scripts/check-layers.sh [SOURCE-ROOT]
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}

declare -A allowed=(
    [platform]="platform"
    [pcsc]="platform pcsc"
    [card]="platform pcsc card"
    [settings]="platform pcsc card settings"
    [output]="platform pcsc card settings output"
    [fillform]="platform pcsc card settings fillform"
    [reading]="platform pcsc card settings output fillform reading"
    [service]="platform pcsc card settings output reading service"
    [windows]="platform pcsc card settings output fillform reading windows"
    [app]="platform pcsc card settings output fillform reading service windows app"
)

status=0
for layer in "${!allowed[@]}"; do
    while IFS= read -r hit; do
        file=${hit%%:*}
        rest=${hit#*:}
        line=${rest%%:*}
        included=$(sed -E 's/.*#include "([^"]+)".*/\1/' <<<"${rest#*:}")
        target=${included%%/*}
        where="${file#"$root"/}:$line"
        if [ "$target" = "$included" ]; then
            [[ "$included" == ui_*.h ]] && continue # generated from the window layouts
            echo "$where: $included names no folder" >&2
            status=1
        elif [ -z "${allowed[$target]+set}" ]; then
            echo "$where: $included is in $target/, which is no room of the program" >&2
            status=1
        elif [[ " ${allowed[$layer]} " != *" $target "* ]]; then
            echo "$where: $layer/ includes $included, which it may not" >&2
            status=1
        elif [[ "$layer" != platform && "$included" =~ ^platform/(posix|win32)/ ]]; then
            echo "$where: $included is one system's twin; include its platform/ header" >&2
            status=1
        fi
    done < <(grep -rnE '^\s*#\s*include "' "$root/$layer" --include='*.h' --include='*.cpp' || true)
done
[ "$status" -eq 0 ] && echo "layers: every include points down"
exit "$status"
