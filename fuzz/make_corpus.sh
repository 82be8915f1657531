#!/usr/bin/env bash
# Writes the seed corpus of every fuzz target into DIR/<target>/ (default
# build-asan/fuzz-seeds): small valid inputs and a few broken ones, made here or
# copied from the shipped data, so that nothing large is kept in the tree.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="${1:-$root/build-asan/fuzz-seeds}"
rm -rf "$out"
mkdir -p "$out"/{fuzz_device_list,fuzz_getprop,fuzz_capture_decode,fuzz_config_codec,fuzz_coordinate_scripts,fuzz_scenario}

seed() {  # seed TARGET NAME TEXT
  printf '%b' "$3" >"$out/$1/$2"
}

hex() {  # hex TARGET NAME HEX: bytes given as hexadecimal digits
  local digits="$3" escaped=""
  for ((i = 0; i < ${#digits}; i += 2)); do escaped+="\\x${digits:i:2}"; done
  printf '%b' "$escaped" >"$out/$1/$2"
}

# adb devices
seed fuzz_device_list states 'List of devices attached\n127.0.0.1:5555\tdevice\nemulator-5556\toffline\n'
seed fuzz_device_list crlf 'List of devices attached\r\nA\tdevice\r\nB\tunauthorized\r\n\r\n'
seed fuzz_device_list notice '* daemon not running; starting now at tcp:5037\n* daemon started successfully\nList of devices attached\nX\tdevice\textra\n'
seed fuzz_device_list empty 'List of devices attached\n\n'

# getprop
seed fuzz_getprop props '[ro.product.model]: [Pixel]\n[ro.product.name]: [sdk_gphone]\n[empty]: []\n'
seed fuzz_getprop multiline '[multi.line]: [first\r\nsecond]\r\n[a]]: [b]: [c]\ngarbage\n'

# screencap -p: tiny PNGs of each colour type, and one translated to CR LF
hex fuzz_capture_decode rgba_4x3 89504e470d0a1a0a0000000d4948445200000004000000030806000000b4f4aec60000002b4944415478da63606048396103c41540bc05881918028002405c01c45b0240020b8002405c01c45b801800f14a16091e439afa0000000049454e44ae426082
hex fuzz_capture_decode rgb_2x2 89504e470d0a1a0a0000000d4948445200000002000000020802000000fdd49a73000000134944415478da63f8cfc0c000c20cff79b918001a2f031505a2e8190000000049454e44ae426082
hex fuzz_capture_decode gray_3x1 89504e470d0a1a0a0000000d49484452000000030000000108000000003e8b4b680000000c4944415478da636068f80f00020301801a9c263b0000000049454e44ae426082
hex fuzz_capture_decode palette_2x1 89504e470d0a1a0a0000000d4948445200000002000000010803000000c3fc8fb800000006504c5445ff000000ff00d287ef710000000b4944415478da6360600400000400022cde48ad0000000049454e44ae426082
hex fuzz_capture_decode rgb_2x2_crlf 89504e470d0d0a1a0d0a0000000d4948445200000002000000020802000000fdd49a73000000134944415478da63f8cfc0c000c20cff79b918001a2f031505a2e8190000000049454e44ae426082

# config.json
seed fuzz_config_codec defaults '{\n  "adb_path": "adb",\n  "tow_password": "",\n  "startup_animation": true,\n  "sa_country": "波之国",\n  "hot_spring_skip_ninja_selection": false,\n  "flip_adventure_difficulty": "新手难度",\n  "haijiao_mode": "刷阅历",\n  "haijiao_5x_event": "0,1,1|0,2,2",\n  "haijiao_6x_event": "1,1,2",\n  "obito_ultimate": false,\n  "haijiao_purchase_reset": 0,\n  "haijiao_scholar_setting": 0,\n  "timer_shutdown_seconds": 3600,\n  "arena_battle_mode": "rank",\n  "arena_max_matches": 0,\n  "champion_max_matches": 0,\n  "attack_strategy": "daily"\n}\n'
seed fuzz_config_codec mixed '{"adb_path": " /opt/sdk/adb ", "tow_password": "abcdefgh", "startup_animation": {"enabled": false, "seconds": 6}, "arena_max_matches": "5", "champion_max_matches": 10.7, "sa_country": "终末谷", "zzz": [1]}'
seed fuzz_config_codec bad_keys '{"adb_path": ["x"], "tow_password": 123456, "arena_max_matches": "x", "attack_strategy": "rewards"}'
seed fuzz_config_codec bom '\xef\xbb\xbf{"adb_path": "adb"}'

# coordinate scripts
cp "$root"/assets/scripts/*.json "$out/fuzz_coordinate_scripts/"
seed fuzz_coordinate_scripts nameless '{"scripts": [{"name": "a", "actions": [{"type": "wait"}]}, {"description": "x"}, {"name": "a"}]}'

# scenarios
# (the test and demo folders may hold files of the same name, so each seed
# is named for its folder)
for folder in tests/scenarios sim/scenarios; do
  for file in "$root/$folder"/*.json; do
    cp "$file" "$out/fuzz_scenario/${folder%%/*}-$(basename "$file")"
  done
done

echo "fuzz: seeds written to $out"
