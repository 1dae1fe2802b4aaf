#!/usr/bin/env bash
# The whole suite: the Windows build under Wine; every suite of this build under ASan + UBSan; the
# end-to-end tests on private networks of real agents in a normal build (with the Windows build's
# scanner beside this one's), where the programs run at their own speed; the transport under TSan;
# the packages of `make package`, installed into an empty root and purged; then a bounded fuzzing
# run. One sanitizer build runs the unit and component suites rather than a normal build and a
# sanitizer build both running them: building is most of the time. Stops at the first failure.
set -euo pipefail
cd "$(dirname "$0")/.."

passed=0
failed=0
log=$(mktemp)
trap 'rm -f "$log"' EXIT

# run_preset CONFIGURE_PRESET PRESET TITLE [TEST COMMAND...]: configures, builds the build preset
# PRESET, then runs its test preset unless a command is given.
run_preset() {
    local configure=$1 preset=$2 title=$3
    shift 3
    local tests=("$@")
    ((${#tests[@]} > 0)) || tests=(ctest --preset "$preset")
    echo "=== $preset: $title"
    cmake --preset "$configure" >/dev/null
    cmake --build --preset "$preset"
    local status=0
    "${tests[@]}" 2>&1 | tee "$log" || status=$?
    # ctest's summary: "100% tests passed, 0 tests failed out of 179"
    local summary
    summary=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1 || true)
    if [[ $summary =~ ([0-9]+)\ tests?\ failed\ out\ of\ ([0-9]+) ]]; then
        failed=$((failed + BASH_REMATCH[1]))
        passed=$((passed + BASH_REMATCH[2] - BASH_REMATCH[1]))
    fi
    if ((status != 0)); then
        echo "ctest: $passed passed, $failed failed"
        exit "$status"
    fi
}

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}"

run_preset windows windows "Windows build under Wine" scripts/windows-tests.sh
run_preset asan asan "AddressSanitizer + UndefinedBehaviorSanitizer"
run_preset default e2e "end to end, normal build"
run_preset tsan tsan "ThreadSanitizer, transport"

echo "=== package: make package, then the Debian packages installed into an empty root and purged"
scripts/package.sh
tests/packaging/debian_packages_test.sh build/package build/windows-package
passed=$((passed + 1))

echo "=== fuzz: bounded run"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
scripts/fuzz.sh "${FUZZ_SECONDS:-60}"

echo "ctest: $passed passed, $failed failed"
