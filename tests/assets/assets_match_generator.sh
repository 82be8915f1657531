#!/usr/bin/env bash
# The shipped assets are the generator's: it writes them afresh into an
# empty folder, and every file it writes must be in assets/ with the same
# picture header (size, bit depth, colour type) for a PNG, byte for byte for
# the data files. A template renamed, resized or added in a table with no
# new asset committed fails here. (The pixels are not compared: a build by
# another compiler paints the textures' noise a little differently.)
set -euo pipefail
generator="${1:?usage: assets_match_generator.sh GENERATOR ASSETS_DIR}"
assets="${2:?usage: assets_match_generator.sh GENERATOR ASSETS_DIR}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

QT_QPA_PLATFORM=offscreen "$generator" "$work" >/dev/null
written=0
differ=0
while IFS= read -r -d '' file; do
  relative="${file#"$work"/}"
  written=$((written + 1))
  length=()
  [[ "$relative" == *.png ]] && length=(-n 33)  # the signature and the IHDR chunk
  if ! cmp -s "${length[@]}" "$file" "$assets/$relative"; then
    echo "differs from the generator's output: assets/$relative" >&2
    differ=$((differ + 1))
  fi
done < <(find "$work" -type f -print0)
[ "$written" -gt 200 ] || { echo "the generator wrote only $written files" >&2; exit 1; }
echo "$written generated files, $differ differ from assets/"
[ "$differ" -eq 0 ]
