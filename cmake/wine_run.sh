#!/bin/sh
# Runs a Windows program under Wine for a test, only inside the network namespace of loopback
# alone that scripts/windows-tests.sh makes: Wine must never reach the machine's network.
if [ "$(ip -o link show | grep -cv ': lo:')" -ne 0 ]; then
    echo "The Windows tests run in a network namespace of their own: scripts/windows-tests.sh" >&2
    exit 1
fi
# Now and then Wine fails to start a program at all: it fails having printed nothing, where every
# test program prints as it starts. Such a start is tried once more; a program that printed
# anything is never run twice.
out=$(mktemp)
err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
wine "$@" >"$out" 2>"$err"
status=$?
if [ "$status" -ne 0 ] && [ ! -s "$out" ] && [ ! -s "$err" ]; then
    echo "wine_run.sh: Wine started nothing (status $status); once more" >&2
    wine "$@" >"$out" 2>"$err"
    status=$?
fi
cat "$out"
cat "$err" >&2
exit "$status"
