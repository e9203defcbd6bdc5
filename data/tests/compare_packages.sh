#!/usr/bin/env bash
# Compares two Debian packages byte for byte: says that WHAT give the same package, or
# fails and shows which of the packages' members and packaged files differ.
#   compare_packages.sh DEB OTHER_DEB WHAT
set -euo pipefail
(($# == 3)) || { echo "usage: compare_packages.sh DEB OTHER_DEB WHAT" >&2; exit 2; }

for deb in "$1" "$2"; do
  [[ -f $deb ]] || { echo "FAIL: $3: there is no package $deb"; exit 1; }
done
if cmp --quiet "$1" "$2"; then
  echo "$3 give the same $(basename "$1")"
  exit 0
fi
echo "FAIL: $3 give different packages"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
sums=()
for deb in "$1" "$2"; do
  deb=$(realpath "$deb") unpacked=$(mktemp -d "$scratch/unpacked-XXXXXX")
  (cd "$unpacked" && ar x "$deb" && mkdir files && tar -xf data.tar.* -C files &&
     find . -type f -exec md5sum {} + | sort -k 2) >"$unpacked.md5"
  sums+=("$unpacked.md5")
done
# The package's members, then the files they hold, whose checksums differ.
diff "${sums[@]}" || true
exit 1
