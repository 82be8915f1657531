#!/usr/bin/env bash
# Builds the fuzz targets (fuzz/) with clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer into a build directory of their own, writes their
# seed corpora, and runs each target for SECONDS (default 45), one after the
# other. A crash, a leak, a sanitizer report, an input slower than 10 s or an
# input that needs more than 2.5 GB fails the run; libFuzzer keeps that input
# in build-fuzz/artifacts/. The corpora grow in build-fuzz/corpus/ across runs.
#   usage: scripts/fuzz.sh [SECONDS] [TARGET]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QUILLET_FUZZ_BUILD_DIR:-$root/build-fuzz}"
source "$root/scripts/compiler-cache.sh"
seconds="${1:-45}"
only="${2:-}"
targets=(fuzz_device_list fuzz_getprop fuzz_capture_decode fuzz_config_codec
         fuzz_coordinate_scripts fuzz_scenario)
json_targets=" fuzz_config_codec fuzz_coordinate_scripts fuzz_scenario "

flags="-fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
started=$(date +%s)
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS="$flags" \
  -DQUILLET_FUZZ=ON -DQUILLET_BUILD_TESTS=OFF -DQUILLET_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target fuzz_targets --parallel "$(nproc 2>/dev/null || echo 2)"
echo "fuzz: build took $(($(date +%s) - started)) s"

bash "$root/fuzz/make_corpus.sh" "$build/seeds"
mkdir -p "$build/corpus" "$build/artifacts" "$build/logs"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

passed=0
failed=0
for target in "${targets[@]}"; do
  [ -n "$only" ] && [ "$only" != "$target" ] && continue
  corpus="$build/corpus/$target"
  mkdir -p "$corpus"
  extra=()
  [[ "$json_targets" == *" $target "* ]] && extra+=(-dict="$root/fuzz/json.dict")
  log="$build/logs/$target.log"
  echo "fuzz: $target for ${seconds} s"
  if "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2560 \
       -max_len=65536 -print_final_stats=1 -artifact_prefix="$build/artifacts/$target-" \
       "${extra[@]}" "$corpus" "$build/seeds/$target" >"$log" 2>&1; then
    passed=$((passed + 1))
    grep -E '^stat::number_of_executed_units|^#[0-9]+.*DONE' "$log" | tail -2 |
      sed "s/^/fuzz: $target: /" || true
  else
    failed=$((failed + 1))
    echo "fuzz: $target FAILED; its log ($log) ends:"
    tail -n 60 "$log"
  fi
done
echo "fuzz: $((passed + failed)) targets in $(($(date +%s) - started)) s"
echo "fuzz: ${passed} passed, ${failed} failed"
[ "$failed" -eq 0 ]
