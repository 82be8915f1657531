#!/usr/bin/env bash
# scripts/package.sh against the build: twice the same bytes, whole and in
# parts; every part's and the package's digest as the manifest says; the
# manifest accepted by the update check's own reading; and the parts joined
# give the whole package.
set -euo pipefail
root="${1:?usage: package_release.sh ROOT BUILD_DIR MANIFEST_CHECK}"
build="${2:?}"
check="${3:?}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
status=0
fail() { echo "$*" >&2; status=1; }

for run in one two; do
  QUILLET_BUILD_DIR="$build" QUILLET_DIST_DIR="$work/$run" \
    bash "$root/scripts/package.sh" 9.9.1 >/dev/null
  QUILLET_BUILD_DIR="$build" QUILLET_DIST_DIR="$work/$run-parts" \
    bash "$root/scripts/package.sh" 9.9.1 --parts 1 >/dev/null
done
diff -r "$work/one" "$work/two" >/dev/null || fail "two runs gave different bytes"
diff -r "$work/one-parts" "$work/two-parts" >/dev/null || fail "two split runs gave different bytes"

zip_file="$(ls "$work/one"/Quillet-9.9.1-*.zip)"
manifest="$work/one/update.json"
grep -q "\"sha256\": \"$(sha256sum "$zip_file" | cut -d' ' -f1)\"" "$manifest" ||
  fail "the manifest's digest is not the package's"
"$check" "$manifest" v4.0-beta.261023 || fail "the update check refused the manifest"
"$check" "$work/one-parts/update.json" v4.0-beta.261023 || fail "the update check refused the split manifest"

parts=("$work/one-parts"/Quillet-9.9.1-*.zip.[0-9][0-9][0-9])
[ "${#parts[@]}" -ge 2 ] || fail "--parts 1 made ${#parts[@]} part(s)"
for part in "${parts[@]}"; do
  grep -q "\"sha256\": \"$(sha256sum "$part" | cut -d' ' -f1)\", \"size\": $(stat -c %s "$part")}" \
    "$work/one-parts/update.json" || fail "the manifest lacks $(basename "$part")"
done
cat "${parts[@]}" | cmp - "$zip_file" || fail "the joined parts are not the package"

# What the package holds: one top folder with the stamp and the list.
listing="$(unzip -Z1 "$zip_file")"
for member in Quillet-9.9.1/quillet Quillet-9.9.1/QLTUpdater Quillet-9.9.1/version.txt \
              Quillet-9.9.1/installed-files.txt Quillet-9.9.1/assets/templates/alliance/accept_btn.png; do
  grep -qx "$member" <<<"$listing" || fail "the package lacks $member"
done
[ "$(unzip -p "$zip_file" Quillet-9.9.1/version.txt)" = "v9.9.1" ] || fail "the stamp is not v9.9.1"
unzip -p "$zip_file" Quillet-9.9.1/installed-files.txt | grep -qx version.txt ||
  fail "the list does not name the stamp"
exit "$status"
