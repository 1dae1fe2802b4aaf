#!/usr/bin/env bash
# Fuzzes for the given number of seconds in all, shared among the targets, each starting from its
# seed corpus. The targets run side by side (two, for this machine's two processors), each
# printing its output once it has finished.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shopt -s nullglob
targets=(build/fuzz/tests/fuzz/*_fuzz)
if ((${#targets[@]} == 0)); then
    echo "no fuzz target built" >&2
    exit 1
fi
each=$((seconds / ${#targets[@]}))
((each > 0)) || each=1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# fuzz TARGET: one target's run, its new inputs and its output in a folder of its own.
fuzz() {
    local name
    name=$(basename "$1" _fuzz)
    mkdir "$work/$name"
    echo "=== fuzzing $name for ${each}s" >"$work/$name.log"
    "$1" -max_total_time="$each" -print_final_stats=1 "$work/$name" "tests/fuzz/corpus/$name" \
        >>"$work/$name.log" 2>&1
}

status=0
pids=()
for t in "${targets[@]}"; do
    fuzz "$t" &
    pids+=($!)
done
for pid in "${pids[@]}"; do
    wait "$pid" || status=1
done
cat "$work"/*.log
exit "$status"
