# shellcheck shell=bash
# Sourced by the scripts that show KORAVEN's window on a private X server.
#
# wait_for SECONDS COMMAND...: true once the command succeeds.
wait_for() {
    local limit=$1
    shift
    for _ in $(seq $((limit * 10))); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}

# start_x_session: starts Xvfb on a free display with the icewm window
# manager, exports DISPLAY, and stops both when the calling shell exits
# (together with any other command given to on_exit).
exit_commands=()
# Last given, first run: the programs end before their X server.
run_exit_commands() {
    local i
    for ((i = ${#exit_commands[@]} - 1; i >= 0; i--)); do
        eval "${exit_commands[i]}" || true
    done
}
trap run_exit_commands EXIT
on_exit() {
    exit_commands+=("$*")
}

start_x_session() {
    local fd_file
    fd_file=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fd_file" 2>/dev/null &
    on_exit "kill $! 2>/dev/null"
    for _ in $(seq 100); do
        [ -s "$fd_file" ] && break
        sleep 0.1
    done
    DISPLAY=:$(cat "$fd_file")
    rm -f "$fd_file"
    export DISPLAY
    icewm >/dev/null 2>&1 &
    on_exit "kill $! 2>/dev/null"
    sleep 0.5
}
