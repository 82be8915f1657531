#!/usr/bin/env bash
# The test command's one build and the tests that run from it
# (scripts/sanitizer-build.sh: clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, libFuzzer's coverage hooks in every object).
#
#   bash scripts/test-sanitizers.sh build     builds everything the stages run
#   bash scripts/test-sanitizers.sh suites    the unit, scenario and widget
#                                             suites, one shard per core, leak
#                                             detection on
#   bash scripts/test-sanitizers.sh programs [CTEST ARGS]
#                                             every other test (ctest -LE suite):
#                                             end to end, updater, network,
#                                             update and home services, the
#                                             table of stops, the window on a
#                                             real X server, the benchmarks' pass
#   bash scripts/test-sanitizers.sh           all three, in that order
#
# Any finding fails the run; the only leaks let through are those listed,
# each with its reason, in tests/sanitizers/lsan.supp.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/sanitizer-build.sh"
build="$sanitizer_build"
what="${1:-all}"
[ $# -gt 0 ] && shift

# Set before the build too: listing the tests after linking runs them. The
# window tests unwind full stacks on every allocation, so that a suppression
# names the code that made the memory; the unit tests need no suppression and
# keep the faster unwinding.
export QT_QPA_PLATFORM=offscreen
asan_common="detect_leaks=1:check_initialization_order=1:strict_init_order=1:abort_on_error=0"
full_stacks="fast_unwind_on_malloc=0:malloc_context_size=40"
export ASAN_OPTIONS="$asan_common:$full_stacks"
export LSAN_OPTIONS="suppressions=$root/tests/sanitizers/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
jobs="$(nproc 2>/dev/null || echo 2)"

build_all() {
  local started=$SECONDS
  configure_sanitizer_build
  cmake --build "$build" --parallel "$jobs"
  echo "sanitizers: build took $((SECONDS - started)) s"
}

# Each suite runs as one shard per core at once (the instrumented scenario
# tests are slow on one core); each shard's output is shown after it ends.
run_suites() {
  local logs="$build/shard-logs" status=0
  mkdir -p "$logs"
  for suite in quillet_unit_tests quillet_ui_tests; do
    local run_started=$SECONDS options="$asan_common" pids=()
    echo "sanitizers: running $suite in $jobs shards"
    [ "$suite" = quillet_ui_tests ] && options="$asan_common:$full_stacks"
    for ((shard = 0; shard < jobs; shard++)); do
      ASAN_OPTIONS="$options" GTEST_TOTAL_SHARDS="$jobs" GTEST_SHARD_INDEX="$shard" \
        "$build/tests/$suite" --gtest_brief=1 >"$logs/$suite.$shard.log" 2>&1 &
      pids+=("$!")
    done
    for ((shard = 0; shard < jobs; shard++)); do
      local shard_status=0
      wait "${pids[$shard]}" || shard_status=$?
      echo "sanitizers: $suite shard $((shard + 1))/$jobs:"
      cat "$logs/$suite.$shard.log"
      if [ "$shard_status" -ne 0 ]; then
        echo "sanitizers: $suite shard $((shard + 1)) FAILED (a failing test or a sanitizer report above)"
        status=1
      fi
    done
    echo "sanitizers: $suite took $((SECONDS - run_started)) s"
  done
  return "$status"
}

# The programs start one another and the X libraries keep what they allocate
# for the process's life, so leak detection is off here; every other check
# stays on.
run_programs() {
  local run_started=$SECONDS
  (cd "$build" && ASAN_OPTIONS="${asan_common/detect_leaks=1/detect_leaks=0}" \
     ctest --output-on-failure --timeout 900 --parallel "$jobs" -LE suite "$@")
  echo "sanitizers: the programs' tests took $((SECONDS - run_started)) s"
}

case "$what" in
  build) build_all ;;
  suites) run_suites ;;
  programs) run_programs "$@" ;;
  all)
    status=0
    build_all
    run_suites || status=1
    run_programs "$@" || status=1
    exit "$status"
    ;;
  *)
    echo "usage: bash scripts/test-sanitizers.sh [build|suites|programs [CTEST ARGS]]" >&2
    exit 2
    ;;
esac
