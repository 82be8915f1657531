#!/usr/bin/env bash
# Installs the build into a folder (its name with a blank and Chinese
# characters) that already holds files of the user's, and checks the portable
# layout and that installed-files.txt lists exactly what the install wrote,
# none of the user's files; then runs the installed
# quillet-cli from an unrelated working folder on a template only the
# installation holds: found only when the lookup reads the installation,
# not the checkout the build came from.
set -euo pipefail
build="${1:?usage: installed_copy.sh BUILD_DIR}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
prefix="$work/便携 安装"

# The user's own files, there before the install: an update removes what the
# list names, so none of them may be on it.
user_files=(adb.exe stray.txt "我的 脚本/notes.txt" assets/templates/my_own.png)
for file in "${user_files[@]}"; do
  mkdir -p "$(dirname "$prefix/$file")"
  printf 'the user'"'"'s %s\n' "$file" >"$prefix/$file"
done

cmake --install "$build" --prefix "$prefix" >/dev/null
status=0
list="$prefix/installed-files.txt"
for file in "${user_files[@]}"; do
  ! grep -qxF "$file" "$list" || { echo "installed-files.txt lists the user's $file" >&2; status=1; }
  grep -q "the user's" "$prefix/$file" || { echo "the install changed the user's $file" >&2; status=1; }
done
# Every listed file is there, and every other file is the user's or the list.
while IFS= read -r file; do
  [ -f "$prefix/$file" ] || { echo "listed but not installed: $file" >&2; status=1; }
done <"$list"
while IFS= read -r file; do
  file="${file#./}"
  case " ${user_files[*]} installed-files.txt " in *" $file "*) continue ;; esac
  grep -qxF "$file" "$list" || { echo "installed but not listed: $file" >&2; status=1; }
done < <(cd "$prefix" && find . -type f | sort)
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
