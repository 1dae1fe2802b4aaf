#!/usr/bin/env bash
# Runs every benchmark of the optimised build and prints its figures.
set -euo pipefail
cd "$(dirname "$0")/.."
for b in build/bench/bench/*_bench; do
    [[ -x "$b" ]] || continue
    echo "=== $(basename "$b")"
    "$b"
done
