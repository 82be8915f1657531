#!/usr/bin/env bash
# Fails when a file holding Windows-only code (a _WIN32 test) is not among the
# sources the Windows cross-build compiles (LIST, one path from the project's
# root a line): such code would reach users uncompiled and untested. A header
# counts as built with the source of the same name beside it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
list="${1:?usage: check-windows-units.sh CROSS_BUILT_SOURCES_LIST}"

missing=()
while IFS= read -r file; do
  built="$file"
  case "$file" in
    *.h) built="${file%.h}.cpp" ;;
  esac
  grep -qxF "$built" "$list" || missing+=("$file")
done < <(cd "$root" && git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' | xargs grep -l '_WIN32' | sort)

if [ ${#missing[@]} -ne 0 ]; then
  echo "quillet: Windows-only code outside the cross-built units:" >&2
  printf 'quillet:   %s\n' "${missing[@]}" >&2
  exit 1
fi
echo "quillet: every file with Windows-only code is cross-built ($(wc -l <"$list") sources)"
