#!/usr/bin/env bash
# Runs each fuzz target for the given number of seconds, starting from its seed corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shopt -s nullglob
targets=(build/fuzz/tests/fuzz/*_fuzz)
if ((${#targets[@]} == 0)); then
    echo "no fuzz target built" >&2
    exit 1
fi
for t in "${targets[@]}"; do
    name=$(basename "$t" _fuzz)
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    echo "=== fuzzing $name for ${seconds}s"
    "$t" -max_total_time="$seconds" -print_final_stats=1 "$work" "tests/fuzz/corpus/$name"
    rm -rf "$work"
done
