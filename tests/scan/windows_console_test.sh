#!/bin/sh
# ferlune-scan.exe as a French user runs it at a console: what is typed reaches it as typed, and
# the console shows its text, not the octets of that text in the console's code page (850 there),
# with the progress line cleared in a way the console understands. Wine gives a program a
# console when it runs on a terminal: a pseudo-terminal of script(1) here, whose output is the
# console's drawing, made of text and escape sequences.
#   windows_console_test.sh PROGRAM  (WINEPREFIX, WINEDEBUG and a French locale set by ctest)
set -eu
program=$1

# What the console drew, without its escape sequences, spaces and line ends (spaces may be drawn
# as cursor moves).
on_console() {
    script -q -e -c "wine $program $*" /dev/null </dev/null |
        sed 's/\x1b\[[0-9;?]*[A-Za-z]//g; s/\x1b\][^\x07]*\x07//g' | tr -d ' \r\n'
}

fail() {
    printf '%s\n' "$1" >&2
    exit 1
}

help=$(on_console --help)
case $help in
    *quirépondentàunGetRequestdesysDescr.*) ;;
    *) fail "The console showed the help as: $help" ;;
esac

# Nothing answers on loopback: progress lines for half a second, then the line is cleared.
progress=$(on_console --wait 500 --retries 0 127.0.0.1 || true)
case $progress in
    *1envoyées,0agents,*) ;;
    *) fail "The console showed no progress line: $progress" ;;
esac
case $progress in
    *'[K'*) fail "The console showed the clearing of the progress line as text: $progress" ;;
esac

# The community typed as UTF-8 text is sent as those octets, as on Linux.
requests=$(wine "$program" --dry-run -c café 127.0.0.1)
case $requests in
    *0405636166c3a9a0*) ;;
    *) fail "ferlune-scan.exe sends the community café as: $requests" ;;
esac
