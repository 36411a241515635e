#!/usr/bin/env bash
# Starts the PC/SC service pcscd (through sudo when not root) without any of
# the caller's open files beyond the standard three: a service started under
# `flock LOCK command` would otherwise hold the lock for as long as it runs.
for fd in /proc/"$$"/fd/*; do
    fd=${fd##*/}
    [ "$fd" -gt 2 ] && eval "exec $fd>&-"
done
if [ "$(id -u)" -eq 0 ]; then exec pcscd; else exec sudo pcscd; fi
