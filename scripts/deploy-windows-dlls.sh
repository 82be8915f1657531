#!/usr/bin/env bash
# Puts beside the programs in DIR every DLL they need that Windows does not
# ship, found in the dependency prefix and MinGW's runtime, and Qt's plugins
# the window loads (the platform, image formats, the SVG icon engine, the
# style):
#   deploy-windows-dlls.sh DIR PREFIX
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dir="${1:?usage: deploy-windows-dlls.sh DIR PREFIX}"
prefix="${2:?usage: deploy-windows-dlls.sh DIR PREFIX}"
triple=x86_64-w64-mingw32
objdump=$triple-objdump

for plugin in platforms/qwindows.dll styles/qwindowsvistastyle.dll iconengines/qsvgicon.dll \
  imageformats/qsvg.dll imageformats/qjpeg.dll imageformats/qgif.dll imageformats/qico.dll; do
  [ -f "$prefix/plugins/$plugin" ] || { echo "deploy-windows-dlls: no $plugin in $prefix" >&2; exit 1; }
  mkdir -p "$dir/$(dirname "$plugin")"
  cp "$prefix/plugins/$plugin" "$dir/$plugin"
done

# Where the DLLs come from: the libraries built for Windows, then the C++
# runtime of the compiler that built them (the POSIX threads flavour).
search=("$prefix/bin" "$(dirname "$("$triple-g++-posix" -print-libgcc-file-name)")"
  "/usr/$triple/lib")
system="$(grep -v '^#' "$root/scripts/windows-system-dlls.txt" | tr 'A-Z' 'a-z')"

# Until no file names a DLL that is missing: each copied DLL may need others.
while :; do
  added=0
  while IFS= read -r dll; do
    lower="$(printf '%s' "$dll" | tr 'A-Z' 'a-z')"
    case "$lower" in api-ms-win-* | ext-ms-win-*) continue ;; esac
    grep -qxF "$lower" <<<"$system" && continue
    [ -n "$(find "$dir" -maxdepth 1 -iname "$dll" -print -quit)" ] && continue
    found=""
    for folder in "${search[@]}"; do
      found="$(find "$folder" -maxdepth 1 -iname "$dll" -print -quit 2>/dev/null)"
      [ -n "$found" ] && break
    done
    [ -n "$found" ] || { echo "deploy-windows-dlls: $dll is nowhere in ${search[*]}" >&2; exit 1; }
    cp "$found" "$dir/"
    added=1
  done < <(find "$dir" -type f \( -iname '*.exe' -o -iname '*.dll' \) -exec "$objdump" -p {} \; |
    sed -n 's/^[[:space:]]*DLL Name: //p' | sort -u)
  [ "$added" = 1 ] || break
done
