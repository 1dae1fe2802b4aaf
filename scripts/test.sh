#!/usr/bin/env bash
# The whole suite: normally, again under ASan + UBSan, the transport under TSan,
# then a bounded fuzzing run. Stops at the first failure.
set -euo pipefail
cd "$(dirname "$0")/.."

run_preset() {
    echo "=== $1: $2"
    cmake --preset "$1" >/dev/null
    cmake --build --preset "$1"
    ctest --preset "$1"
}

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}"

run_preset default "normal build"
run_preset asan "AddressSanitizer + UndefinedBehaviorSanitizer"
run_preset tsan "ThreadSanitizer, transport"

echo "=== fuzz: bounded run"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
scripts/fuzz.sh "${FUZZ_SECONDS:-60}"
