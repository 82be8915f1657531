#!/usr/bin/env bash
# Installs what is needed, builds, and runs the main job: the arena.
#
#   bash scripts/run.sh                      the simulated device: the window when a
#                                            display is there, else three matches in
#                                            the terminal (QUILLET_HEADLESS=1 forces that)
#   bash scripts/run.sh --device SERIAL ...  the arena on that device (an emulator, a phone)
#
# Arguments after the device go to the arena as key=value options. Without
# --device (or QUILLET_DEVICE) a device already listed by a running adb server
# is used; with none, the script starts quillet-simdevice on the demo scenario
# and a private adb server, connects them, plays, and stops both again.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QUILLET_BUILD_DIR:-$root/build}"
bash "$root/scripts/install-deps.sh"
# The main job needs the window, the command-line runner and the simulated
# device; the test command builds the rest.
bash "$root/scripts/build.sh" quillet quillet-cli quillet-simdevice
cli="$build/src/quillet-cli"
simdevice="$build/src/quillet-simdevice"

device="${QUILLET_DEVICE:-}"
if [ "${1:-}" = "--device" ]; then
  device="${2:?--device needs a serial, as adb devices lists it}"
  shift 2
fi

port_answers() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

# A running adb server may already list a device; asking a server that is not
# running would start one, so only a listening one is asked.
if [ -z "$device" ] && port_answers "${ANDROID_ADB_SERVER_PORT:-5037}"; then
  device="$(adb devices 2>/dev/null | awk 'NR > 1 && $2 == "device" {print $1; exit}')"
fi
if [ -n "$device" ]; then
  echo "quillet: playing the arena on $device (Ctrl-C stops)"
  exec "$cli" --device "$device" run arena "$@"
fi

logs="$build/run"
mkdir -p "$logs"
pids=()
stop_all() {
  for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${pids[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
}
trap stop_all EXIT
# In sessions of their own, so that Ctrl-C reaches the arena alone and the
# arena can stop cleanly before they go.
detached=()
if command -v setsid >/dev/null; then detached=(setsid); fi

wait_until() {  # what, seconds, command...
  local what="$1" tries=$(($2 * 10))
  shift 2
  until "$@"; do
    tries=$((tries - 1))
    if [ "$tries" -le 0 ]; then
      echo "quillet: $what did not come up; see $logs" >&2
      exit 1
    fi
    sleep 0.1
  done
}

"${detached[@]}" "$simdevice" --scenario "$root/sim/scenarios/demo.json" --port 0 >"$logs/simdevice.log" 2>&1 &
pids+=($!)
wait_until "quillet-simdevice" 20 grep -q "listening on 127.0.0.1:" "$logs/simdevice.log"
port="$(grep -o "listening on 127.0.0.1:[0-9]*" "$logs/simdevice.log" | head -n1 | cut -d: -f2)"

server_port=$((20000 + RANDOM % 20000))
while port_answers "$server_port"; do server_port=$((20000 + RANDOM % 20000)); done
export ANDROID_ADB_SERVER_PORT="$server_port"
"${detached[@]}" adb nodaemon server >"$logs/adb-server.log" 2>&1 &
pids+=($!)
wait_until "the private adb server" 20 port_answers "$server_port"

serial="127.0.0.1:$port"
adb connect "$serial" >/dev/null
listed() { adb devices | grep -q "^$serial[[:space:]]device"; }
wait_until "the simulated device" 20 listed
echo "quillet: (adb server on port $server_port; the device's log is $logs/simdevice.log)"
if [ -z "${QUILLET_HEADLESS:-}" ] && { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; }; then
  echo "quillet: opening the window with the simulated device $serial selected;"
  echo "quillet: choose 竞技场功能 → 基础自动挂机 and press 开始运行"
  status=0
  "$build/src/quillet" || status=$?
  exit "$status"
fi
echo "quillet: no device given; playing the arena on the simulated device $serial"
options=("$@")
case " $* " in *" max_matches="*) ;; *) options=(max_matches=3 "$@") ;; esac
status=0
"$cli" --device "$serial" run arena "${options[@]}" || status=$?
exit "$status"
