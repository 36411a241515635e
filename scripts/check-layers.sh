#!/usr/bin/env bash
# Fails when a file of a layer includes from a layer above its own. The
# layers, lowest first: pcsc, card, settings, then output and fillform (side by
# side: neither includes the other), then reading, then service and windows
# (side by side: neither includes the other, and the service types nothing, so
# it never includes fillform), then app, which starts the programs. Every
# include of the project names its folder, so the arrow shows in the line
# itself; an include without a folder fails too.
#   scripts/check-layers.sh [SOURCE-ROOT]
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}

declare -A allowed=(
    [pcsc]="pcsc"
    [card]="pcsc card"
    [settings]="pcsc card settings"
    [output]="pcsc card settings output"
    [fillform]="pcsc card settings fillform"
    [reading]="pcsc card settings output fillform reading"
    [service]="pcsc card settings output reading service"
    [windows]="pcsc card settings output fillform reading windows"
    [app]="pcsc card settings output fillform reading service windows app"
)

status=0
for layer in "${!allowed[@]}"; do
    while IFS= read -r hit; do
        file=${hit%%:*}
        rest=${hit#*:}
        line=${rest%%:*}
        included=$(sed -E 's/.*#include "([^"]+)".*/\1/' <<<"${rest#*:}")
        target=${included%%/*}
        if [ "$target" = "$included" ]; then
            [[ "$included" == ui_*.h ]] && continue # generated from the window layouts
            echo "${file#"$root"/}:$line: $included names no folder" >&2
            status=1
            continue
        fi
        [ -n "${allowed[$target]+set}" ] || continue
        if [[ " ${allowed[$layer]} " != *" $target "* ]]; then
            echo "${file#"$root"/}:$line: $layer/ includes $included, which it may not" >&2
            status=1
        fi
    done < <(grep -rnE '^\s*#\s*include "' "$root/$layer" --include='*.h' --include='*.cpp' || true)
done
[ "$status" -eq 0 ] && echo "layers: every include points down"
exit "$status"
