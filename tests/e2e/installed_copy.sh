#!/usr/bin/env bash
# Installs the build into a fresh folder (its name with a blank and Chinese
# characters) and checks the portable layout; then runs the installed
# quillet-cli from an unrelated working folder on a template only the
# installation holds: found only when the lookup reads the installation,
# not the checkout the build came from.
set -euo pipefail
build="${1:?usage: installed_copy.sh BUILD_DIR}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
prefix="$work/便携 安装"

cmake --install "$build" --prefix "$prefix" >/dev/null
status=0
for entry in quillet quillet-cli QLTUpdater assets/templates assets/styles src/adb \
             installed-files.txt; do
  [ -e "$prefix/$entry" ] || { echo "missing from the installation: $entry" >&2; status=1; }
done
[ ! -e "$prefix/config.json" ] || { echo "config.json is made at the first save" >&2; status=1; }
grep -qx 'assets/templates/alliance/accept_btn.png' "$prefix/installed-files.txt" ||
  { echo "installed-files.txt does not list the templates" >&2; status=1; }
! grep -qx 'installed-files.txt' "$prefix/installed-files.txt" ||
  { echo "installed-files.txt lists itself" >&2; status=1; }

templates="$prefix/assets/templates/alliance"
cp "$templates/accept_btn.png" "$templates/only_installed.png"
mkdir "$work/elsewhere"
found="$(cd "$work/elsewhere" &&
  "$prefix/quillet-cli" match assets/templates/alliance only_installed.png \
    --image "$templates/accept_btn.png")"
case "$found" in
  *'"found": true'*) echo "the installed copy reads its own assets: $found" ;;
  *) echo "the installed copy did not find its own template: $found" >&2; status=1 ;;
esac
exit "$status"
