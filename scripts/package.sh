#!/usr/bin/env bash
# Installs what is missing, then builds the Debian package of these sources for this
# machine's release with dpkg-buildpackage, and prints the .deb's path as its last line.
# dpkg-buildpackage writes its results beside the sources it builds, so it builds a
# copy of them in build-deb/: nothing is written beside this folder. The copy holds
# the files git tracks as they are in the working tree (in sources without git, every
# file but the build folders), each dated with the newest entry of debian/changelog,
# so that the same sources give the same package whatever their files' dates.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-packages.sh package >&2

version=$(dpkg-parsechangelog --show-field Version)
source_date=$(dpkg-parsechangelog --show-field Timestamp)
out=$PWD/build-deb
sources=$out/zentravo-$version
rm -rf --one-file-system "$out"
mkdir -p "$sources"

# git names its top folder by its physical path, so this folder's is compared with it.
if [[ $(git rev-parse --show-toplevel 2>/dev/null) == "$(pwd -P)" ]]; then
  git ls-files -z --cached --others --exclude-standard
else
  find . -path ./.git -prune -o -path './build*' -prune -o -type f -print0
fi | tar --create --no-recursion --null --mtime="@$source_date" --files-from=- |
  tar --extract --directory="$sources"

log=$out/dpkg-buildpackage.log
if ! (cd "$sources" && dpkg-buildpackage --build=binary --no-sign) >"$log" 2>&1; then
  tail -n 40 "$log" >&2
  echo "package: dpkg-buildpackage failed; the whole log is $log" >&2
  exit 1
fi
deb=$out/zentravo_${version}_$(dpkg --print-architecture).deb
[[ -f $deb ]] || { echo "package: dpkg-buildpackage made no $(basename "$deb")" >&2; exit 1; }
echo "$deb"
