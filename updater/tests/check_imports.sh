#!/usr/bin/env bash
# Fails when the Windows program imports a DLL that Windows does not ship
# (the C++ runtime, zlib, libzip, threads): the updater runs alone from a
# temporary folder, with nothing beside it.
set -euo pipefail
objdump="${1:?usage: check_imports.sh OBJDUMP PROGRAM.exe}"
program="${2:?usage: check_imports.sh OBJDUMP PROGRAM.exe}"

# DLLs every supported Windows has in its system folder.
system_dlls='^(kernel32|advapi32|bcrypt|user32|shell32|ole32|ws2_32|msvcrt|ntdll|crypt32|api-ms-win-[a-z0-9-]+)\.dll$'

imports="$("$objdump" -p "$program" | sed -n 's/^[[:space:]]*DLL Name: //p')"
if [ -z "$imports" ]; then
  echo "no import table read from $program" >&2
  exit 1
fi
status=0
while IFS= read -r dll; do
  if printf '%s\n' "$dll" | tr 'A-Z' 'a-z' | grep -Eq "$system_dlls"; then
    echo "imports $dll (shipped with Windows)"
  else
    echo "imports $dll, which Windows does not ship" >&2
    status=1
  fi
done <<<"$imports"
exit "$status"
