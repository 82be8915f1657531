#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test, each once, in the
# strictest build that can run it:
#   plain      the build users run: the programs, benchmarks and tools, and
#              the tests of them as they ship (end to end over the real adb
#              client, the updater, the network and home services)
#   sanitizers the unit, scenario and widget suites and the window on a real
#              X server under AddressSanitizer and UndefinedBehaviorSanitizer
#   tsan       the daily pipeline's stop() from a second thread
#   fuzz       every fuzz target for QUILLET_FUZZ_SECONDS (default 45) each
#   windows    the Windows cross-build of the system-facing units and the
#              updater, its tests under Wine, and the check that no
#              Windows-only code lies outside it
# Every stage runs even when one before it failed; any failure fails the
# command. Each stage prints its time as it ends and all of them at the end;
# QUILLET_TIMINGS=1 adds the compiler cache's figures. Arguments go to the
# plain stage's ctest.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QUILLET_BUILD_DIR:-$root/build}"

summary=()
failed=()
stage() {  # stage NAME COMMAND...
  local name="$1" started=$SECONDS status=0
  shift
  echo "quillet: stage $name"
  "$@" || status=$?
  local line
  line="$(printf '%-10s %5d s' "$name" $((SECONDS - started)))"
  if [ "$status" -ne 0 ]; then
    line+="  FAILED (exit $status)"
    failed+=("$name")
  fi
  summary+=("$line")
  echo "quillet: stage $line"
}

plain_tests() {
  bash "$root/scripts/build.sh" || return
  (cd "$build" && QT_QPA_PLATFORM=offscreen \
     ctest --output-on-failure --timeout 600 --parallel "$(nproc 2>/dev/null || echo 2)" "$@")
}

stage install bash "$root/scripts/install-deps.sh" || exit 1
[ "${QUILLET_TIMINGS:-}" = 1 ] && command -v ccache >/dev/null && ccache --zero-stats >/dev/null
# The plain build leaves out the suites the sanitizer build runs.
export QUILLET_SCENARIO_SUITES=OFF
stage plain plain_tests "$@"
stage sanitizers bash "$root/scripts/test-sanitizers.sh"
stage tsan bash "$root/scripts/test-tsan.sh"
stage fuzz bash "$root/scripts/fuzz.sh" "${QUILLET_FUZZ_SECONDS:-45}"
stage windows bash "$root/scripts/test-windows.sh"

echo "quillet: stage times"
printf 'quillet:   %s\n' "${summary[@]}"
echo "quillet:   all        $(printf '%5d' "$SECONDS") s"
if [ "${QUILLET_TIMINGS:-}" = 1 ] && command -v ccache >/dev/null; then
  ccache --show-stats | sed 's/^/quillet: ccache: /'
fi
if [ ${#failed[@]} -ne 0 ]; then
  echo "quillet: FAILED stages: ${failed[*]}"
  exit 1
fi
