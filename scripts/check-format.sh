#!/usr/bin/env bash
# Fails when a tracked C++ file is not as clang-format (the repository's
# .clang-format) would write it, and names the files that differ.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
mapfile -d '' files < <(git ls-files -z -- '*.cpp' '*.h' '*.hpp' '*.cc')
if [ "${#files[@]}" -eq 0 ]; then
  exit 0
fi
clang-format --dry-run -Werror "${files[@]}"
