#!/usr/bin/env bash
# Fuzzes for the given number of seconds in all, shared among the targets, each starting from its
# seed corpus.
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
for t in "${targets[@]}"; do
    name=$(basename "$t" _fuzz)
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    echo "=== fuzzing $name for ${each}s"
    "$t" -max_total_time="$each" -print_final_stats=1 "$work" "tests/fuzz/corpus/$name"
    rm -rf "$work"
done
