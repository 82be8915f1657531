#!/usr/bin/env bash
# Configures and builds Quillet into ./build (or $QUILLET_BUILD_DIR).
#
#   bash scripts/build.sh                 everything: the programs, tests, benchmarks, tools
#   bash scripts/build.sh TARGET...       only those targets and what they need
#
# Progress comes as one short line per compiled file or linked program; a
# build that has nothing to do says so in one line. Errors and warnings pass
# through unchanged.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QUILLET_BUILD_DIR:-$root/build}"
source "$root/scripts/compiler-cache.sh"
# Line tables are all the debug information the crash log and a debugger's
# backtrace need; full -g makes every compile a third slower.
# QUILLET_SCENARIO_SUITES=OFF leaves out the unit, scenario and widget suites
# (the test command runs them in the sanitizer build).
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
  -DQUILLET_SCENARIO_SUITES="${QUILLET_SCENARIO_SUITES:-ON}" >/dev/null
targets=()
for target in "$@"; do targets+=(--target "$target"); done

# "[ 42%] Building CXX object src/CMakeFiles/quillet_core.dir/adb/screenshot.cpp.o"
# becomes "quillet: [ 42%] adb/screenshot.cpp"; bookkeeping lines go.
quiet() {
  awk '
    /^\[ *[0-9]+%\] Built target / { next }
    /^Consolidate compiler generated dependencies/ { next }
    /Scanning dependencies of target/ { next }
    /^\[ *[0-9]+%\] Automatic MOC/ { next }
    /^\[ *[0-9]+%\] (Building|Linking|Generating|Running)/ {
      progress = substr($0, 1, index($0, "]"))
      what = $NF
      sub(/^.*\.dir\//, "", what)
      sub(/\.o$/, "", what)
      if ($0 ~ /Linking/) what = "linking " what
      printf "quillet: %s %s\n", progress, what
      fflush()
      worked = 1
      next
    }
    { print; fflush() }
    END { if (!worked) print "quillet: build up to date" }
  '
}
cmake --build "$build" --parallel "$(nproc 2>/dev/null || echo 2)" "${targets[@]}" 2>&1 | quiet
