#!/usr/bin/env bash
# Builds the fuzz targets (fuzz/) in the sanitizer build (clang, libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer: scripts/sanitizer-build.sh;
# the test command has built them there already), writes their seed corpora,
# and runs each target for SECONDS (default 45), one per core at a time. A
# crash, a leak, a sanitizer report, an input slower than 10 s or an input
# that needs more than 2.5 GB fails the run; libFuzzer keeps that input in
# build-asan/fuzz-artifacts/. The corpora grow in build-asan/fuzz-corpus/
# across runs.
#   usage: scripts/fuzz.sh [SECONDS] [TARGET]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/sanitizer-build.sh"
build="$sanitizer_build"
seconds="${1:-45}"
only="${2:-}"
targets=(fuzz_device_list fuzz_getprop fuzz_capture_decode fuzz_config_codec
         fuzz_coordinate_scripts fuzz_scenario fuzz_picture_size)
json_targets=" fuzz_config_codec fuzz_coordinate_scripts fuzz_scenario "

started=$(date +%s)
configure_sanitizer_build
build_sanitizer_targets fuzz_targets
echo "fuzz: build took $(($(date +%s) - started)) s"

bash "$root/fuzz/make_corpus.sh" "$build/fuzz-seeds"
mkdir -p "$build/fuzz-corpus" "$build/fuzz-artifacts" "$build/fuzz-logs"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

# One target per core at a time: each still fuzzes for its full SECONDS
# (libFuzzer runs on one core), and each one's lines are shown as it ends.
fuzz_one() {  # fuzz_one TARGET: runs it into its log
  local target="$1" extra=()
  mkdir -p "$build/fuzz-corpus/$target"
  [[ "$json_targets" == *" $target "* ]] && extra+=(-dict="$root/fuzz/json.dict")
  "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2560 \
    -max_len=65536 -print_final_stats=1 -artifact_prefix="$build/fuzz-artifacts/$target-" \
    "${extra[@]}" "$build/fuzz-corpus/$target" "$build/fuzz-seeds/$target" \
    >"$build/fuzz-logs/$target.log" 2>&1
}

chosen=()
for target in "${targets[@]}"; do
  [ -n "$only" ] && [ "$only" != "$target" ] && continue
  chosen+=("$target")
done
at_once="$(nproc 2>/dev/null || echo 2)"
passed=0
failed=0
for ((first = 0; first < ${#chosen[@]}; first += at_once)); do
  batch=("${chosen[@]:first:at_once}")
  pids=()
  for target in "${batch[@]}"; do
    echo "fuzz: $target for ${seconds} s"
    fuzz_one "$target" &
    pids+=("$!")
  done
  for i in "${!batch[@]}"; do
    target="${batch[$i]}"
    log="$build/fuzz-logs/$target.log"
    if wait "${pids[$i]}"; then
      passed=$((passed + 1))
      grep -E '^stat::number_of_executed_units|^#[0-9]+.*DONE' "$log" | tail -2 |
        sed "s/^/fuzz: $target: /" || true
    else
      failed=$((failed + 1))
      echo "fuzz: $target FAILED; its log ($log) ends:"
      tail -n 60 "$log"
      # The input itself, so that a run seen only as output can be replayed:
      # base64 -d into a file, then run the target on that file.
      for input in "$build/fuzz-artifacts/$target-"*; do
        [ -f "$input" ] && [ "$(stat -c %Y "$input")" -ge "$started" ] || continue
        echo "fuzz: $target: the input $(basename "$input") ($(stat -c %s "$input") bytes), base64:"
        head -c 6000 "$input" | base64 -w 100
      done
    fi
  done
done
echo "fuzz: $((passed + failed)) targets in $(($(date +%s) - started)) s"
echo "fuzz: ${passed} passed, ${failed} failed"
[ "$failed" -eq 0 ]
