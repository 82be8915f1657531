#!/usr/bin/env bash
# The window under a real X server: it comes up, opens the arena's workbench
# and paints it. Its device listing goes to a private adb server, stopped after.
set -euo pipefail
snapshot="$1"
out="$(mktemp -d)"
port=$((20000 + RANDOM % 20000))
export ANDROID_ADB_SERVER_PORT="$port"
trap 'adb kill-server >/dev/null 2>&1 || true; rm -rf "$out"' EXIT
xvfb-run -a -s "-screen 0 1920x1080x24" "$snapshot" "$out/window.png" "竞技场功能"
size="$(stat -c %s "$out/window.png")"
echo "window picture: $size bytes"
# A painted workbench, not an empty frame: the picture holds real detail.
[ "$size" -gt 40000 ]
