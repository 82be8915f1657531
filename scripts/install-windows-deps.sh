#!/usr/bin/env bash
# Installs what the Windows cross-build needs: Debian's MinGW-w64 compiler,
# zlib for it, Wine to run its tests, GoogleTest's sources, what
# scripts/build-windows-deps.sh and the Wine tests of the release use (tcl
# for SQLite's amalgamation, perl for OpenSSL's build, Xvfb, a CJK font,
# the openssl tool for the loopback release host), and libzip's
# Debian source package, unpacked into DEST (default build-windows/deps/src).
# libzip's sources come through a deb-src entry for the package sources
# already configured; apt-get runs through sudo when not root.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dest="${1:-$root/build-windows/deps/src}"

PACKAGES=(
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 libz-mingw-w64-dev
  wine64 googletest dpkg-dev cmake xz-utils make perl tcl xvfb fonts-wqy-microhei openssl
  zip unzip python3
)

if [ "$(id -u)" -eq 0 ]; then
  SUDO=()
elif command -v sudo >/dev/null 2>&1; then
  SUDO=(sudo)
else
  SUDO=(false)
fi
export DEBIAN_FRONTEND=noninteractive

missing=()
for pkg in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$pkg")
done
updated=0
if [ ${#missing[@]} -ne 0 ]; then
  echo "quillet: installing ${missing[*]}"
  "${SUDO[@]}" apt-get update -q || { echo "quillet: apt-get update failed" >&2; exit 1; }
  updated=1
  "${SUDO[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}" ||
    { echo "quillet: apt-get could not install: ${missing[*]}" >&2; exit 1; }
fi

if ls "$dest"/libzip-*/CMakeLists.txt >/dev/null 2>&1; then
  exit 0
fi

# A deb-src twin of each deb822 source file that names Debian's archive.
src_list=/etc/apt/sources.list.d/quillet-deb-src.sources
if ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ && [ ! -f "$src_list" ]; then
  tmp="$(mktemp)"
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] || continue
    grep -q 'debian' "$file" || continue
    sed 's/^Types: deb$/Types: deb-src/' "$file" >>"$tmp"
    echo >>"$tmp"
  done
  if [ -s "$tmp" ]; then
    "${SUDO[@]}" install -m 0644 "$tmp" "$src_list"
  elif [ -f /etc/apt/sources.list ]; then
    sed -n 's/^deb \(.*debian.*\)$/deb-src \1/p' /etc/apt/sources.list >"$tmp"
    "${SUDO[@]}" install -m 0644 "$tmp" /etc/apt/sources.list.d/quillet-deb-src.list
  fi
  rm -f "$tmp"
  updated=0
fi
[ "$updated" = 1 ] || "${SUDO[@]}" apt-get update -q ||
  { echo "quillet: apt-get update failed" >&2; exit 1; }

mkdir -p "$dest"
echo "quillet: fetching libzip's Debian source package into $dest"
(cd "$dest" && apt-get source -q libzip) ||
  { echo "quillet: apt-get source libzip failed" >&2; exit 1; }
