#!/usr/bin/env bash
# The Windows release's import check (scripts/check-windows-imports.sh): a
# program linked against MinGW's C++ runtime DLLs fails it while they are not
# beside it, naming the DLL, and passes once they are; what it imports from
# Windows itself (KERNEL32.dll, msvcrt.dll) never fails it.
#   import_check_test.sh CXX
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cxx="$1"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/package"
printf '#include <iostream>\nint main() { std::cout << "probe\\n"; }\n' >"$dir/probe.cpp"
"$cxx" -O1 "$dir/probe.cpp" -o "$dir/package/probe.exe"

if bash "$root/scripts/check-windows-imports.sh" "$dir/package" 2>"$dir/err"; then
  echo "FAILED: the check passed a program whose C++ runtime is missing" >&2
  exit 1
fi
grep -q "probe.exe needs libstdc++-6.dll" "$dir/err" ||
  { echo "FAILED: the check did not name the missing DLL: $(cat "$dir/err")" >&2; exit 1; }
grep -qi "kernel32\|msvcrt" "$dir/err" &&
  { echo "FAILED: the check counted a Windows DLL as missing: $(cat "$dir/err")" >&2; exit 1; }

runtime="$(dirname "$("$cxx" -print-libgcc-file-name)")"
cp "$runtime/libstdc++-6.dll" "$runtime/libgcc_s_seh-1.dll" \
  /usr/x86_64-w64-mingw32/lib/libwinpthread-1.dll "$dir/package/"
bash "$root/scripts/check-windows-imports.sh" "$dir/package"
