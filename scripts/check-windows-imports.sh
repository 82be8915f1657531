#!/usr/bin/env bash
# Reads the import table of every .exe and .dll under DIR and fails on any
# DLL that is neither in DIR (beside the programs, where Windows looks) nor a
# system DLL of Windows (scripts/windows-system-dlls.txt):
#   check-windows-imports.sh DIR
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dir="${1:?usage: check-windows-imports.sh DIR}"
objdump=x86_64-w64-mingw32-objdump
command -v "$objdump" >/dev/null ||
  { echo "check-windows-imports: $objdump is missing (binutils-mingw-w64-x86-64)" >&2; exit 1; }

system="$(grep -v '^#' "$root/scripts/windows-system-dlls.txt" | tr 'A-Z' 'a-z')"
# The DLLs a program finds: those in the package's top folder.
shipped="$(find "$dir" -maxdepth 1 -iname '*.dll' -printf '%f\n' | tr 'A-Z' 'a-z')"

status=0
checked=0
while IFS= read -r -d '' file; do
  checked=$((checked + 1))
  while IFS= read -r dll; do
    name="$(printf '%s' "$dll" | tr 'A-Z' 'a-z')"
    case "$name" in api-ms-win-* | ext-ms-win-*) continue ;; esac
    grep -qxF "$name" <<<"$system" && continue
    grep -qxF "$name" <<<"$shipped" && continue
    echo "check-windows-imports: ${file#"$dir"/} needs $dll, which is neither in the package nor part of Windows" >&2
    status=1
  done < <("$objdump" -p "$file" | sed -n 's/^[[:space:]]*DLL Name: //p')
done < <(find "$dir" -type f \( -iname '*.exe' -o -iname '*.dll' \) -print0)
[ "$checked" -gt 0 ] || { echo "check-windows-imports: no program in $dir" >&2; exit 1; }
[ "$status" = 0 ] && echo "quillet: the imports of $checked Windows files are all shipped or part of Windows"
exit "$status"
