#!/usr/bin/env bash
# The Windows release of the whole cross-build, tried under Wine (headless,
# in Xvfb, in the Wine prefix WINEPREFIX):
#   test-windows-release.sh BUILD_DIR [SNAPSHOT_DIR]
# 1. releases 4.0.0 and 4.0.1 cut by scripts/package.sh --windows (the
#    import-table check inside), the first twice: the same bytes;
# 2. release 4.0.0 unpacked into a folder with a Chinese name: quillet.exe
#    starts and draws; every page drawn with its text at 1280x720, 1366x768
#    and 1920x1080 (pictures into SNAPSHOT_DIR, default BUILD_DIR/docs);
# 3. quillet-cli.exe --sim plays the arena, a daily chore and the pipeline;
# 4. the release round trip: 4.0.0 installed with the user's files, 4.0.1
#    served in parts over HTTPS on loopback; the window's update flow
#    downloads, checks and hands over to 4.0.0's QLTUpdater.exe, which
#    installs 4.0.1 and starts it; the user's files byte for byte.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:?usage: test-windows-release.sh BUILD_DIR [SNAPSHOT_DIR]}" && pwd)"
snapshots="${2:-$build/docs}"
: "${WINEPREFIX:?set WINEPREFIX (scripts/test-windows.sh makes one)}"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# Wine reads the programs' arguments (a Chinese country's name) in the locale's charset.
export LC_ALL=C.UTF-8
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
work="$(mktemp -d /tmp/quillet-windows-release.XXXXXX)"
xvfb_pid=""
server_pid=""
cleanup() {
  [ -z "$server_pid" ] || kill "$server_pid" 2>/dev/null || true
  "$wineserver" -k 2>/dev/null || true
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
status=0
fail() { echo "FAILED: $*" >&2; status=1; }
started=$SECONDS
step() { echo "quillet: [windows release $((SECONDS - started))s] $*"; }
winpath() { "$wine" winepath -w "$1" 2>/dev/null | tr -d '\r'; }

# Text draws only with a font that has the glyphs: a CJK font in the prefix.
fonts="$WINEPREFIX/drive_c/windows/Fonts"
if [ ! -f "$fonts/wqy-microhei.ttc" ]; then
  mkdir -p "$fonts"
  cp /usr/share/fonts/truetype/wqy/wqy-microhei.ttc "$fonts/"
fi

# A private X server of a given size; DISPLAY names it.
start_display() {  # WxH
  # A Wine server left from before keeps the display it started with (or
  # Wine's no-display driver, a screen of 1024x768): end it first.
  "$wineserver" -k 2>/dev/null || true
  [ -z "$xvfb_pid" ] || { kill "$xvfb_pid"; wait "$xvfb_pid" 2>/dev/null || true; }
  local number=$((100 + RANDOM % 800))
  Xvfb ":$number" -screen 0 "${1}x24" -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  export DISPLAY=":$number"
  for _ in $(seq 50); do
    [ -e "/tmp/.X11-unix/X$number" ] && return 0
    sleep 0.1
  done
  echo "quillet: Xvfb did not start" >&2
  return 1
}

# 1. The packages.
port=$((20000 + RANDOM % 20000))
base_url="https://localhost:$port/releases/4.0.1"
package() {  # VERSION DIST [ARGS...]
  local version="$1" dist="$2"
  shift 2
  QUILLET_BUILD_DIR="$build" QUILLET_DIST_DIR="$dist" \
    bash "$root/scripts/package.sh" "$version" --windows "$@" >/dev/null
}
package 4.0.0 "$work/dist-a" || { echo "FAILED: package.sh 4.0.0 --windows" >&2; exit 1; }
package 4.0.0 "$work/dist-a2"
package 4.0.1 "$work/dist-b" --parts 4 --base-url "$base_url"
zip_a="$work/dist-a/Quillet-4.0.0-windows-x86_64.zip"
cmp -s "$zip_a" "$work/dist-a2/Quillet-4.0.0-windows-x86_64.zip" ||
  fail "the same build packaged twice gave different bytes"
step "packaged: $(stat -c %s "$zip_a") bytes, $(unzip -Z1 "$zip_a" | grep -ci '\.dll$') DLLs, imports checked"

# 2. Unpacked into a folder with a Chinese name.
unpack() {  # INTO
  mkdir -p "$(dirname "$1")"
  unzip -q "$zip_a" -d "$(dirname "$1")"
  mv "$(dirname "$1")/Quillet-4.0.0" "$1"
}
install_dir="$work/测试 目录/Quillet"
unpack "$install_dir"
cp "$build/tools/window_snapshot/quillet-window-snapshot.exe" "$install_dir/"
snapshot="$install_dir/quillet-window-snapshot.exe"
mkdir -p "$snapshots"
start_display 1366x768
"$wine" wineboot --init >/dev/null 2>&1 || true
(cd "$install_dir" && QLT_OFFLINE=1 QLT_HOME_OFFLINE=1 QLT_SKIP_UPDATE_CHECK=1 QLT_SKIP_STARTUP=1 \
  QLT_STARTUP_DEBUG=1 "$wine" ./quillet.exe >/dev/null 2>&1 &)
if ! "$wine" "$snapshot" --screen "$(winpath "$snapshots/quillet-exe-1366x768.png")" 15; then
  fail "quillet.exe did not draw the screen"
fi
grep -q "version v4.0.0" "$install_dir/startup_debug.log" 2>/dev/null ||
  fail "quillet.exe started from a Chinese folder wrote no start-up trace of v4.0.0"
"$wineserver" -k 2>/dev/null || true
for size in 1280x720 1366x768 1920x1080; do
  start_display "$size"
  "$wine" "$snapshot" --pages "$(winpath "$snapshots")" | tr -d '\r' || fail "pages at $size"
done
step "window: quillet.exe started, every page drawn at three sizes ($snapshots)"

# 3. The CLI on the simulated device, in virtual time.
cli() {  # EXPECTED_LAST_LINE SCENARIO ARGS...
  local expected="$1" scenario="$2"
  shift 2
  local out
  out="$(cd "$install_dir" && "$wine" ./quillet-cli.exe --sim "$(winpath "$root/$scenario")" "$@" 2>&1 |
    tr -d '\r')" || { fail "quillet-cli.exe $* exited $?"; return; }
  printf '%s\n' "$out" | grep -qxF "$expected" ||
    fail "quillet-cli.exe $*: no line \"$expected\"; its end: $(printf '%s' "$out" | tail -n 5)"
}
cli "竞技场自动战斗脚本已停止" sim/scenarios/demo.json run arena max_matches=1 battle_mode=rank \
  selected_ninjas=ninjia_1001.png,ninjia_1002.png advanced_mode=true
cli "已成功返回主界面" tests/scenarios/sa.json run sa country=木叶森林
cli "日常组合技执行完成" tests/scenarios/daily_pipeline.json run daily_combination \
  include_arena=true skip_ninja_fragments=true max_matches=1
step "quillet-cli.exe --sim: arena, survival adventure, the daily pipeline"

# 4. The release round trip.
"$wineserver" -k 2>/dev/null || true
start_display 1366x768
trip="$work/更新"
install="$trip/Quillet"
unpack "$install"
write() { mkdir -p "$(dirname "$1")"; printf '%b' "$2" >"$1"; }
write "$install/config.json" '{\n    "adb_path": "adb",\n    "arena_max_matches": 25\n}\n'
head -c 4096 /dev/urandom >"$trip/records"
mkdir -p "$install/runs" && cp "$trip/records" "$install/runs/ninja_fragments.sqlite3"
write "$install/crash.log" '2026-12-01 10:00:00 crash\n'
write "$install/我的笔记.txt" "the user's own\n"
write "$install/mine/notes.txt" "a folder of the user's own\n"
# The user's own template, and the shipped one beside it made different so
# that the update visibly puts the package's back while leaving the user's.
mkdir -p "$install/user_templates/jjc"
head -c 2048 /dev/urandom >"$install/user_templates/jjc/jjc_ready.png"
printf 'an older generated picture' >"$install/assets/templates/jjc/jjc_ready.png"
kept=(config.json runs/ninja_fragments.sqlite3 crash.log 我的笔记.txt mine/notes.txt
  user_templates/jjc/jjc_ready.png)
(cd "$install" && sha256sum "${kept[@]}") >"$trip/kept.sha256"

# A loopback release host with a certificate for localhost from a CA of its own.
serve="$trip/serve"
mkdir -p "$serve/releases/4.0.1" "$serve/m"
cp "$work/dist-b"/*.zip.[0-9][0-9][0-9] "$serve/releases/4.0.1/"
cp "$work/dist-b/update.json" "$serve/m/update.json"
(cd "$trip" &&
  openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Quillet test CA" \
    -keyout ca.key -out ca.pem -addext basicConstraints=critical,CA:TRUE >/dev/null 2>&1 &&
  openssl req -newkey rsa:2048 -nodes -subj "/CN=localhost" -keyout host.key -out host.csr \
    >/dev/null 2>&1 &&
  printf 'subjectAltName=DNS:localhost,IP:127.0.0.1\n' >host.ext &&
  openssl x509 -req -in host.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 \
    -extfile host.ext -out host.pem >/dev/null 2>&1)
# Python's threaded server: openssl s_server -WWW answered Qt's requests under
# Wine with nothing (it reads the query string as part of the file's name and
# serves one connection at a time).
serve_https='
import http.server, ssl, sys
root, port, cert, key = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
class Files(http.server.SimpleHTTPRequestHandler):
    def __init__(self, *args, **kwargs):
        super().__init__(*args, directory=root, **kwargs)
server = http.server.ThreadingHTTPServer(("127.0.0.1", port), Files)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
server.serve_forever()
'
python3 -c "$serve_https" "$serve" "$port" "$trip/host.pem" "$trip/host.key" >"$trip/server.log" 2>&1 &
server_pid=$!
sleep 1

# QLTUpdater keeps its log and backup under the user's %LOCALAPPDATA%, which
# Wine sets from its own profile: the window is given the same folder.
update_root="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Local/QLT/updates"
rm -rf "$update_root"
mkdir -p "$update_root"
# The stand-in window needs Qt's DLLs beside it: a copy of release A of its own.
unpack "$trip/window"
cp "$build/windows/round_trip/quillet-update-window.exe" "$trip/window/"
window_status=0
"$wine" "$trip/window/quillet-update-window.exe" "https://localhost:$port/m/update.json" \
  "$(winpath "$trip/ca.pem")" "$(winpath "$install/quillet.exe")" "$(winpath "$update_root")" \
  "$(winpath "$trip")" >"$trip/window.log" 2>&1 || window_status=$?
if [ "$window_status" != 0 ]; then
  fail "the update window exited $window_status: $(tr -d '\r' <"$trip/window.log" | tail -n 5)"
else
  for _ in $(seq 120); do
    grep -q "version v4.0.1" "$install/startup_debug.log" 2>/dev/null && break
    sleep 1
  done
  grep -q "version v4.0.1" "$install/startup_debug.log" 2>/dev/null ||
    fail "4.0.1 did not start after the update: $(tail -n 5 "$update_root/updater.log" 2>/dev/null)"
  [ "$(cat "$install/version.txt" 2>/dev/null)" = "v4.0.1" ] || fail "version.txt is not v4.0.1"
  (cd "$install" && sha256sum -c --quiet "$trip/kept.sha256") || fail "a file of the user's changed"
  cmp -s "$install/assets/templates/jjc/jjc_ready.png" "$root/assets/templates/jjc/jjc_ready.png" ||
    fail "the shipped template beside the user's was not replaced by the package's"
  grep -q "left in place: mine" "$update_root/updater.log" || fail "updater.log: mine not left in place"
fi
step "release round trip: 4.0.0 updated to 4.0.1 by its own QLTUpdater.exe, the user's files kept"
exit "$status"
