#!/usr/bin/env bash
# Installs what is needed, builds, and runs the main job: the attached devices
# as Quillet's device bridge sees them.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QUILLET_BUILD_DIR:-$root/build}"
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh"
"$build/src/quillet-cli" "$@" devices
