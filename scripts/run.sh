#!/usr/bin/env bash
# Installs what is needed, builds, and runs the main job: the arena. With a
# device attached to adb it plays there (QUILLET_DEVICE picks one of several);
# without one it plays three matches on the simulated device in virtual time.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QUILLET_BUILD_DIR:-$root/build}"
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh"
cli="$build/src/quillet-cli"

device="${QUILLET_DEVICE:-}"
if [ -z "$device" ]; then
  device="$(adb devices 2>/dev/null | awk 'NR > 1 && $2 == "device" {print $1; exit}')"
fi
if [ -n "$device" ]; then
  echo "quillet: playing the arena on $device (Ctrl-C stops)"
  exec "$cli" --device "$device" run arena "$@"
fi
echo "quillet: no device attached; playing the arena on the simulated device"
exec "$cli" --sim "$root/sim/scenarios/demo.json" run arena max_matches=3 "$@"
