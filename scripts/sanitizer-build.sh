# Sourced by test-sanitizers.sh and fuzz.sh: the one build the test command
# makes. clang with AddressSanitizer and UndefinedBehaviorSanitizer, and
# libFuzzer's coverage hooks in every object, so the programs, the test
# suites and the fuzz targets link against the same compiled code (outside a
# fuzz target the hooks do nothing). Everything is in it: the programs the
# end-to-end tests drive, every test program, the fuzz targets, the
# benchmarks and tools.
# -O1 with line tables only: a third of the compile time of -O2 -g, and every
# report still names file and line; the test programs' own files at -O0.
# Unity batches (the CMake default here) parse the heavy headers once per
# batch, in the test programs too. No precompiled headers: clang
# writes the checkout's own paths into them, so the compiler cache could
# serve no other checkout.
sanitizer_build="${QUILLET_SANITIZER_BUILD_DIR:-$root/build-asan}"
sanitizer_flags="-fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=undefined -fno-omit-frame-pointer"

configure_sanitizer_build() {
  source "$root/scripts/compiler-cache.sh"
  cmake -S "$root" -B "$sanitizer_build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_CXX_FLAGS="$sanitizer_flags" \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DQUILLET_SCENARIO_SUITES=ON -DQUILLET_STOP_TABLE=ON -DQUILLET_FUZZ=ON \
    -DQUILLET_BUILD_BENCH=ON -DQUILLET_PCH=OFF -DQUILLET_UNOPTIMISED_TESTS=ON \
    >/dev/null
}

# build_sanitizer_targets TARGET...
build_sanitizer_targets() {
  local targets=()
  for target in "$@"; do targets+=(--target "$target"); done
  cmake --build "$sanitizer_build" --parallel "$(nproc 2>/dev/null || echo 2)" "${targets[@]}"
}
