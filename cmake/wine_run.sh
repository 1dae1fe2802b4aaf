#!/bin/sh
# Runs a Windows program under Wine for a test, only inside the network namespace of loopback
# alone that scripts/windows-tests.sh makes: Wine must never reach the machine's network.
if [ "$(ip -o link show | grep -cv ': lo:')" -ne 0 ]; then
    echo "The Windows tests run in a network namespace of their own: scripts/windows-tests.sh" >&2
    exit 1
fi
exec wine "$@"
