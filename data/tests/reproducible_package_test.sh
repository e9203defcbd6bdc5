#!/usr/bin/env bash
# Builds the Debian package of the commit checked out with scripts/package.sh twice, from
# two clones in folders of different names and depths, at different times, with the
# second clone's files dated otherwise and the second build under another time zone,
# locale and umask, and checks that the two packages are the same byte for byte and
# that their files carry the date of the newest entry of debian/changelog. Then builds
# it once more from the commit's files without their git history, as a tarball holds
# them, and checks that this gives the same package too.
# What is compared is the commit as committed: changes not yet committed are left out.
#   reproducible_package_test.sh SOURCE_FOLDER
set -euo pipefail
source_folder=$1

# shellcheck source=checks.sh source-path=SCRIPTDIR
source "$(dirname "$0")/checks.sh"

# What the caller's shell exports must not choose the date or the flags.
unset SOURCE_DATE_EPOCH DEB_BUILD_OPTIONS DEB_BUILD_MAINT_OPTIONS DEB_BUILD_PROFILES \
  CFLAGS CXXFLAGS CPPFLAGS LDFLAGS
export LC_ALL=C.UTF-8 TZ=UTC
umask 022

if ! commit=$(git -C "$source_folder" rev-parse --verify HEAD 2>/dev/null); then
  echo "$source_folder is not a git checkout: nothing to clone"
  exit 77
fi
if [[ -n $(git -C "$source_folder" status --porcelain --untracked-files=no) ]]; then
  echo "note: the working tree has changes not yet committed; this compares commit $commit without them"
fi

# build_package SOURCES: the package, built as the README says; prints its path.
build_package() {
  local deb
  if ! deb=$("$1/scripts/package.sh" 2>"$1.log" | tail -n 1) || [[ ! -f $deb ]]; then
    cat "$1.log" >&2
    echo "FAIL: building the package in $1" >&2
    exit 1
  fi
  echo "$deb"
}

clone() {
  git clone --quiet --no-checkout "$source_folder" "$1"
  git -C "$1" checkout --quiet --detach "$commit"
}

# compare DEB OTHER_DEB WHAT: the same bytes, or a failure that shows which files differ.
compare() {
  if cmp --quiet "$1" "$2"; then
    echo "$3 give the same $(basename "$1")"
    return
  fi
  record_failure "$3 give different packages"
  local deb
  for deb in "$1" "$2"; do
    mkdir "$deb.unpacked"
    (cd "$deb.unpacked" && ar x "$deb" && mkdir files && tar -xf data.tar.* -C files)
  done
  # The package's members, then the files they hold, whose checksums differ.
  diff <(cd "$1.unpacked" && find . -type f -exec md5sum {} + | sort -k 2) \
    <(cd "$2.unpacked" && find . -type f -exec md5sum {} + | sort -k 2) || true
}

first=$scratch/one/zentravo
second=$scratch/a-second-folder/at/another-depth/zentravo-clone
clone "$first"
first_deb=$(build_package "$first")
clone "$second"
git -C "$second" ls-files -z | (cd "$second" && xargs -0 touch --date=2001-02-03T04:05:06Z)
# Fourteen hours east of UTC, written so that no time zone data is needed.
second_deb=$(export TZ=KIR-14 LC_ALL=C && umask 002 && build_package "$second")
compare "$first_deb" "$second_deb" "the two builds of $commit"

changelog_time=$(dpkg-parsechangelog --file "$first/debian/changelog" --show-field Timestamp)
dpkg-deb --extract "$first_deb" "$scratch/installed"
program_time=$(stat --format=%Y "$scratch/installed/usr/bin/zentravo")
((program_time == changelog_time)) ||
  record_failure "/usr/bin/zentravo is dated $program_time in the package, not $changelog_time, the changelog's date"

tarball=$scratch/tarball/zentravo-sources
mkdir -p "$tarball"
git -C "$source_folder" archive "$commit" | tar -x -C "$tarball"
compare "$first_deb" "$(build_package "$tarball")" "a clone and the sources without git history"

finish "reproducible: one $(basename "$first_deb") from every build of $commit, dated by the changelog"
