#!/usr/bin/env bash
# Builds the unit, scenario and widget tests with AddressSanitizer and
# UndefinedBehaviorSanitizer (scripts/sanitizer-build.sh) and runs them with
# leak detection on, then the window tests on a real X server (ctest -L xvfb)
# from the same build. Any finding fails the run; the only leaks let through
# are those listed, each with its reason, in tests/sanitizers/lsan.supp. The
# fuzz targets are built here too, for scripts/fuzz.sh.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/sanitizer-build.sh"
build="$sanitizer_build"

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

started=$(date +%s)
configure_sanitizer_build
build_sanitizer_targets quillet_unit_tests quillet_ui_tests fuzz_targets
echo "sanitizers: build took $(($(date +%s) - started)) s"

# Each suite runs as one shard per core at once (the instrumented scenario
# tests are slow on one core); each shard's output is shown after it ends.
shards="$(nproc 2>/dev/null || echo 2)"
logs="$build/shard-logs"
mkdir -p "$logs"
status=0
for suite in quillet_unit_tests quillet_ui_tests; do
  run_started=$(date +%s)
  echo "sanitizers: running $suite in $shards shards"
  options="$asan_common"
  [ "$suite" = quillet_ui_tests ] && options="$asan_common:$full_stacks"
  pids=()
  for ((shard = 0; shard < shards; shard++)); do
    ASAN_OPTIONS="$options" GTEST_TOTAL_SHARDS="$shards" GTEST_SHARD_INDEX="$shard" \
      "$build/tests/$suite" --gtest_brief=1 >"$logs/$suite.$shard.log" 2>&1 &
    pids+=("$!")
  done
  for ((shard = 0; shard < shards; shard++)); do
    shard_status=0
    wait "${pids[$shard]}" || shard_status=$?
    echo "sanitizers: $suite shard $((shard + 1))/$shards:"
    cat "$logs/$suite.$shard.log"
    if [ "$shard_status" -ne 0 ]; then
      echo "sanitizers: $suite shard $((shard + 1)) FAILED (a failing test or a sanitizer report above)"
      status=1
    fi
  done
  echo "sanitizers: $suite took $(($(date +%s) - run_started)) s"
done
# The window at the common screen sizes and the home page's picture, under
# xvfb-run. The X libraries keep what they allocate for the process's life,
# so leak detection is off here; every other check stays on.
run_started=$(date +%s)
echo "sanitizers: the window tests on a real X server"
if ! (cd "$build" && ASAN_OPTIONS="${asan_common/detect_leaks=1/detect_leaks=0}" \
        ctest --output-on-failure --timeout 600 -L xvfb); then
  echo "sanitizers: the window tests on a real X server FAILED"
  status=1
fi
echo "sanitizers: the X server tests took $(($(date +%s) - run_started)) s"
echo "sanitizers: all took $(($(date +%s) - started)) s"
exit "$status"
