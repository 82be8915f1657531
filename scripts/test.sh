#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QUILLET_BUILD_DIR:-$root/build}"
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh"
export QT_QPA_PLATFORM=offscreen
cd "$build"
ctest --output-on-failure --timeout 600 --parallel "$(nproc 2>/dev/null || echo 2)" "$@"
# The same tests under AddressSanitizer and UndefinedBehaviorSanitizer, then
# a short run of every fuzz target.
bash "$root/scripts/test-sanitizers.sh"
# The daily pipeline's stop() from a second thread, under ThreadSanitizer.
bash "$root/scripts/test-tsan.sh"
bash "$root/scripts/fuzz.sh" "${QUILLET_FUZZ_SECONDS:-45}"
