#!/usr/bin/env bash
# Runs every benchmark of the optimised build and prints its figures.
set -euo pipefail
cd "$(dirname "$0")/.."
for b in build/bench/bench/*_bench; do
    [[ -x "$b" ]] || continue
    echo "=== $(basename "$b")"
    # 77: a benchmark that needs what this machine lacks (root, namespaces) says so and skips.
    "$b" || { rc=$?; ((rc == 77)) || exit "$rc"; }
done
