#!/usr/bin/env bash
# Builds the daily pipeline's stop() race test alone with ThreadSanitizer,
# in a build directory of its own, and runs it; any report fails the run.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QUILLET_TSAN_BUILD_DIR:-$root/build-tsan}"
source "$root/scripts/compiler-cache.sh"
started=$(date +%s)
cmake -S "$root/tests/tsan" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --parallel "$(nproc 2>/dev/null || echo 2)"
echo "tsan: build took $(($(date +%s) - started)) s"
export TSAN_OPTIONS="halt_on_error=1:exitcode=66:second_deadlock_stack=1"
"$build/pipeline_stop_tsan_test" --gtest_brief=1
echo "tsan: all took $(($(date +%s) - started)) s"
