#!/usr/bin/env bash
# Cuts a release from one build, without compiling again:
#   bash scripts/package.sh VERSION [--parts MIB] [--base-url URL] [--windows]
# installs the build (build/, or QUILLET_BUILD_DIR; with --windows the
# cross-build build-windows/full/) into a staging folder,
# stamps VERSION into its version.txt, and writes into dist/ (or
# QUILLET_DIST_DIR):
#   Quillet-{VERSION}-{platform}.zip  the update package, its files inside one
#                                     top folder; with --parts, split into
#                                     .zip.001, .zip.002, ... of MIB MiB each
#   update.json                       the manifest the update check reads:
#                                     version, size and SHA-256 of the package
#                                     and of each part, their addresses under
#                                     URL (default: the repository's release
#                                     folder for the version)
# The Windows package also holds every DLL its programs need that Windows does
# not ship, and Qt's plugins; the check of its import tables must pass.
# The same tree and version give the same bytes: the members are stored in
# sorted order, with fixed times and modes.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dist="${QUILLET_DIST_DIR:-$root/dist}"

usage() {
  echo "usage: package.sh VERSION [--parts MIB] [--base-url URL] [--windows]" >&2
  exit 2
}
[ $# -ge 1 ] || usage
version="${1#v}"
shift
[[ "$version" =~ ^[0-9][0-9A-Za-z.+-]*$ ]] || { echo "package.sh: not a version: $version" >&2; exit 2; }
part_mib=0
windows=0
base_url="https://code.quillet.example/quillet/quillet/releases/download/v$version"
while [ $# -gt 0 ]; do
  case "$1" in
    --parts) [ $# -ge 2 ] || usage; part_mib="$2"; shift 2 ;;
    --base-url) [ $# -ge 2 ] || usage; base_url="${2%/}"; shift 2 ;;
    --windows) windows=1; shift ;;
    *) usage ;;
  esac
done
[[ "$part_mib" =~ ^[0-9]+$ ]] || { echo "package.sh: --parts takes whole MiB" >&2; exit 2; }
command -v zip >/dev/null || { echo "package.sh: zip is missing (scripts/install-deps.sh)" >&2; exit 1; }
if [ "$windows" = 1 ]; then
  build="${QUILLET_BUILD_DIR:-$root/build-windows/full}"
  [ -f "$build/src/quillet.exe" ] ||
    { echo "package.sh: no Windows build in $build (scripts/test-windows.sh)" >&2; exit 1; }
  deps_prefix="$(sed -n 's/^QUILLET_WINDOWS_DEPS_PREFIX:[A-Z]*=//p' "$build/CMakeCache.txt")"
  platform="windows-x86_64"
  programs=(quillet.exe quillet-cli.exe QLTUpdater.exe)
else
  build="${QUILLET_BUILD_DIR:-$root/build}"
  [ -x "$build/src/quillet" ] || { echo "package.sh: no build in $build (scripts/build.sh)" >&2; exit 1; }
  case "$(uname -s)" in
    Linux) platform="linux-$(uname -m)" ;;
    *) platform="$(uname -s | tr 'A-Z' 'a-z')-$(uname -m)" ;;
  esac
  programs=(quillet quillet-cli QLTUpdater)
fi
name="Quillet-$version-$platform"
stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT
top="$stage/Quillet-$version"

cmake --install "$build" --prefix "$top" >/dev/null
if [ "$windows" = 1 ]; then
  bash "$root/scripts/deploy-windows-dlls.sh" "$top" "$deps_prefix"
  bash "$root/scripts/check-windows-imports.sh" "$top" >/dev/null
fi
printf 'v%s\n' "$version" >"$top/version.txt"
# The list of what the installation holds, the stamp now among it.
(cd "$top" && find . -type f ! -name installed-files.txt | sed 's|^\./||' | LC_ALL=C sort) \
  >"$top/installed-files.txt"

# Fixed times and modes, members in byte order: the archive depends only on
# the files' names and contents.
find "$top" -type d -exec chmod 0755 {} +
find "$top" -type f -exec chmod 0644 {} +
for program in "${programs[@]}"; do
  [ -f "$top/$program" ] && chmod 0755 "$top/$program"
done
find "$top" -exec touch -h -d '2000-01-01 00:00:00 UTC' {} +

mkdir -p "$dist"
rm -f "$dist/$name.zip" "$dist/$name".zip.[0-9][0-9][0-9] "$dist/update.json"
(cd "$stage" && find "Quillet-$version" | LC_ALL=C sort |
   TZ=UTC zip -X -q -9 --names-stdin "$dist/$name.zip")

digest() { sha256sum "$1" | cut -d' ' -f1; }
bytes() { stat -c %s "$1"; }
package_sha="$(digest "$dist/$name.zip")"
package_size="$(bytes "$dist/$name.zip")"

{
  printf '{\n  "version": "v%s",\n  "notes": "",\n' "$version"
  printf '  "sha256": "%s",\n  "size": %s,\n' "$package_sha" "$package_size"
  if [ "$part_mib" -gt 0 ]; then
    (cd "$dist" && split -b "${part_mib}M" -d -a 3 --numeric-suffixes=1 "$name.zip" "$name.zip.")
    rm "$dist/$name.zip"
    printf '  "package_url": "",\n  "package_parts": [\n'
    first=1
    for part in "$dist/$name".zip.[0-9][0-9][0-9]; do
      [ "$first" = 1 ] || printf ',\n'
      first=0
      printf '    {"url": "%s/%s", "sha256": "%s", "size": %s}' \
        "$base_url" "$(basename "$part")" "$(digest "$part")" "$(bytes "$part")"
    done
    printf '\n  ]\n}\n'
  else
    printf '  "package_url": "%s/%s.zip"\n}\n' "$base_url" "$name"
  fi
} >"$dist/update.json"

echo "quillet: wrote $dist/update.json and the package $name ($package_size bytes)"
ls -1 "$dist"
