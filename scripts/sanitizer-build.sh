# Sourced by test-sanitizers.sh and fuzz.sh: the one sanitizer build both use.
# clang with AddressSanitizer and UndefinedBehaviorSanitizer, and libFuzzer's
# coverage hooks in every object, so the test suites and the fuzz targets link
# against the same compiled code (outside a fuzz target the hooks do nothing).
# -O1 with line tables only: a third of the compile time of -O2 -g, and every
# report still names file and line. No precompiled headers here: clang writes
# the checkout's own paths into them, so the compiler cache could serve no
# other checkout (and this build so checks that every file includes what it
# uses).
sanitizer_build="${QUILLET_SANITIZER_BUILD_DIR:-$root/build-asan}"
sanitizer_flags="-fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=undefined -fno-omit-frame-pointer"

configure_sanitizer_build() {
  source "$root/scripts/compiler-cache.sh"
  cmake -S "$root" -B "$sanitizer_build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_CXX_FLAGS="$sanitizer_flags" \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DQUILLET_SCENARIO_SUITES=ON -DQUILLET_STOP_TABLE=OFF -DQUILLET_FUZZ=ON -DQUILLET_BUILD_BENCH=OFF -DQUILLET_PCH=OFF \
    >/dev/null
}

# build_sanitizer_targets TARGET...
build_sanitizer_targets() {
  local targets=()
  for target in "$@"; do targets+=(--target "$target"); done
  cmake --build "$sanitizer_build" --parallel "$(nproc 2>/dev/null || echo 2)" "${targets[@]}"
}
