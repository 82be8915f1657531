#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test, each once, in the
# strictest build that can run it. One sanitizer build (clang with
# AddressSanitizer, UndefinedBehaviorSanitizer and libFuzzer's coverage hooks,
# scripts/sanitizer-build.sh) serves every stage but the last two:
#   install    the Debian packages
#   format     every tracked C++ file as clang-format writes it
#   build      that one build: the programs, every test program, the fuzz
#              targets, the benchmarks and tools
#   suites     the unit, scenario and widget suites, in shards, leak checks on
#   programs   the tests of the programs as they ship: end to end over the
#              real adb client, the updater, the network, update and home
#              services, the table of stops, the window on a real X server,
#              and one short pass of every benchmark
#   tsan       the daily pipeline's stop() from a second thread
#   fuzz       every fuzz target for QUILLET_FUZZ_SECONDS (default 45) each
#   windows    the Windows cross-build and its tests under Wine
# Every stage runs even when one before it failed; any failure fails the
# command. Each stage prints the time it starts at and how long it took, and
# the command ends with a table of them. A stage that runs past its bound, or
# past what is left of the whole command's QUILLET_TEST_BUDGET seconds (80
# minutes, well inside CI's 90), is stopped with a line that says so and
# fails the command; a stage with no time left is not started.
# QUILLET_TIMINGS=1 adds the compiler cache's figures. Arguments go to the
# programs stage's ctest.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
budget="${QUILLET_TEST_BUDGET:-4800}"

summary=()
failed=()
stage_logs="$root/build/stage-logs"
rm -rf "$stage_logs"
stage() {  # stage NAME BOUND_SECONDS COMMAND...
  local name="$1" bound="$2" started=$SECONDS status=0
  shift 2
  local left=$((budget - SECONDS))
  if [ "$left" -le 0 ]; then
    echo "quillet: stage $name not started: the command's $budget s are spent"
    summary+=("$(printf '%-10s     - s  NOT STARTED (no time left)' "$name")")
    failed+=("$name")
    return
  fi
  local what="its bound of $bound s"
  if [ "$bound" -gt "$left" ]; then
    bound=$left
    what="the $left s left of the command's $budget s"
  fi
  echo "quillet: stage $name starts at $SECONDS s (bound $bound s)"
  # timeout runs the stage in a process group of its own and ends all of it;
  # the install stays in the terminal's group, where sudo may ask for a password.
  local group=()
  [ "$name" = install ] && group=(--foreground)
  # Each stage's lines are kept too: those of a failed one are shown again at
  # the end, where a reader of only the last part of the output sees them.
  mkdir -p "$stage_logs"
  timeout "${group[@]}" --kill-after=30 "$bound" "$@" 2>&1 | tee "$stage_logs/$name.log"
  status=${PIPESTATUS[0]}
  local line
  line="$(printf '%-10s %5d s' "$name" $((SECONDS - started)))"
  if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
    echo "quillet: stage $name ran past $what and was stopped"
    line+="  STOPPED past $what"
    failed+=("$name")
  elif [ "$status" -ne 0 ]; then
    line+="  FAILED (exit $status)"
    failed+=("$name")
  fi
  summary+=("$line")
  echo "quillet: stage $line (at $SECONDS s)"
}

stage install 900 bash "$root/scripts/install-deps.sh"
[ ${#failed[@]} -eq 0 ] || { echo "quillet: FAILED stages: install"; exit 1; }
[ "${QUILLET_TIMINGS:-}" = 1 ] && command -v ccache >/dev/null && ccache --zero-stats >/dev/null
stage format 120 bash "$root/scripts/check-format.sh"
stage build 2400 bash "$root/scripts/test-sanitizers.sh" build
stage suites 1800 bash "$root/scripts/test-sanitizers.sh" suites
stage programs 1500 bash "$root/scripts/test-sanitizers.sh" programs "$@"
stage tsan 600 bash "$root/scripts/test-tsan.sh"
stage fuzz 900 bash "$root/scripts/fuzz.sh" "${QUILLET_FUZZ_SECONDS:-45}"
stage windows 2400 bash "$root/scripts/test-windows.sh"

echo "quillet: stage times"
printf 'quillet:   %s\n' "${summary[@]}"
echo "quillet:   all        $(printf '%5d' "$SECONDS") s"
if [ "${QUILLET_TIMINGS:-}" = 1 ] && command -v ccache >/dev/null; then
  ccache --show-stats | sed 's/^/quillet: ccache: /'
fi
if [ ${#failed[@]} -ne 0 ]; then
  for name in "${failed[@]}"; do
    echo "quillet: the last lines of stage $name ($stage_logs/$name.log):"
    tail -n 60 "$stage_logs/$name.log" | sed "s/^/quillet: $name| /"
  done
  echo "quillet: FAILED stages: ${failed[*]}"
  exit 1
fi
