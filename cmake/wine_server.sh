#!/bin/sh
# The one Wine server of a test run of the Windows build.
#   wine_server.sh start PREFIX PIDFILE   starts it and writes its process id
#   wine_server.sh stop PIDFILE           ends it by that process id and waits until it is gone
# Wine's server makes every socket of the programs it serves, in its own network namespace: it
# must start in the namespace of loopback only that scripts/windows-tests.sh makes, never in the
# machine's.
set -eu

start() {
    export WINEPREFIX="$1" WINEDEBUG=-all
    # Refused, as every test program is, outside the run's namespace.
    "$(dirname "$0")/wine_run.sh" --version >/dev/null
    # Listing a program's tests may have started a server of its own; it leaves within seconds.
    wineserver --wait
    wineserver --foreground --persistent=60 </dev/null >/dev/null 2>&1 &
    echo $! >"$2"
    # Wine's system processes start with the first program; started here, they hold on to no
    # test's output.
    wine cmd /c exit </dev/null >/dev/null 2>&1
}

stop() {
    pid=$(cat "$1")
    rm -f "$1"
    case $(cat "/proc/$pid/comm" 2>/dev/null) in
    # On SIGINT the server ends every program it serves, then itself; SIGTERM would leave
    # Wine's system processes behind.
    wineserver*) kill -INT "$pid" ;;
    *) return 0 ;;
    esac
    # Gone once it is a zombie too: what reaps it is no concern of the run.
    tries=0
    while grep -q '^State:[[:space:]]*[^Z]' "/proc/$pid/status" 2>/dev/null; do
        tries=$((tries + 1))
        if [ "$tries" -gt 100 ]; then
            echo "Wine server $pid still running" >&2
            exit 1
        fi
        sleep 0.1
    done
}

command=$1
shift
"$command" "$@"
