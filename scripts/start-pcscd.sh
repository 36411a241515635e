#!/usr/bin/env bash
# Starts the PC/SC service pcscd (through sudo when not root) without any of
# the caller's open files beyond the standard three: a service started under
# `flock LOCK command` would otherwise hold the lock for as long as it runs.
#   scripts/start-pcscd.sh [POOL]
# POOL 0 (the default) is the system's pcscd with the vpcd readers on ports
# 35963 and 35964. A further POOL N is a pcscd of the tests' own, in a mount
# namespace whose /run/pcscd is /tmp/koraven-pcsc-pool-N/run (clients reach it
# with PCSCLITE_CSOCK_NAME), with its own pair of vpcd readers, of the same
# names, on ports 35963 + 2N and 35964 + 2N: tests of two pools never meet.
# A pool whose pcscd runs already is left as it is.
pool=${1:-0}
run=/run/pcscd
[ "$pool" -eq 0 ] || run=/tmp/koraven-pcsc-pool-$pool/run
pid=$(cat "$run/pcscd.pid" 2>/dev/null || true)
[ -n "$pid" ] && kill -0 "$pid" 2>/dev/null && exit 0
for fd in /proc/"$$"/fd/*; do
    fd=${fd##*/}
    [ "$fd" -gt 2 ] && eval "exec $fd>&-"
done
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo -n)
[ "$pool" -eq 0 ] && exec "${as_root[@]}" pcscd

dir=${run%/run}
channel=$(printf '0x%X' $((0x8C7B + 2 * pool)))
mkdir -p "$dir/run" "$dir/conf"
sed "s/0x8C7B/$channel/g" /etc/reader.conf.d/vpcd >"$dir/conf/vpcd"
exec "${as_root[@]}" unshare -m sh -c \
    "mount --bind '$dir/run' /run/pcscd && exec pcscd -c '$dir/conf'"
