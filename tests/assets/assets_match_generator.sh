#!/usr/bin/env bash
# The shipped assets are the generator's output: it writes them afresh into
# an empty folder, and every file it writes must equal the committed one
# byte for byte (an edit to a table with no new assets committed, or an
# asset changed by hand, fails here).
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
  if ! cmp -s "$file" "$assets/$relative"; then
    echo "differs from the generator's output: assets/$relative" >&2
    differ=$((differ + 1))
  fi
done < <(find "$work" -type f -print0)
[ "$written" -gt 200 ] || { echo "the generator wrote only $written files" >&2; exit 1; }
echo "$written generated files, $differ differ from assets/"
[ "$differ" -eq 0 ]
