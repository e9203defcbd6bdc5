#!/usr/bin/env bash
# Checks that the Debian package of the commit checked out is the same byte for byte
# however it is built. Beside the package that build_package.sh built for the package
# tests (PACKAGE_FOLDER), with the package's own tests, it builds the package with
# scripts/package.sh again without the package's tests (DEB_BUILD_OPTIONS=nocheck),
# from a clone in a folder of another name and depth, at another time, with the
# clone's files dated otherwise and under another time zone, locale and umask. The
# package tests' package is built from a copy of the files git tracks, without their
# git history, as a tarball holds them; scripts/package.sh takes them otherwise than
# from a clone. A build must build and run no test when told nocheck, and give the same
# package as the first, whose files carry the date of the newest entry of
# debian/changelog.
# What is compared is the commit as committed. The package tests' package holds the
# working tree's files; where these differ from the commit, the first package is built
# here from a clone of the commit instead, and one more from the commit's files without
# their git history, side by side with the second.
#   reproducible_package_test.sh SOURCE_FOLDER PACKAGE_FOLDER
set -euo pipefail
source_folder=$1 package_folder=$2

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

# build_package SOURCES: the package, built as the README says without the package's
# tests; prints its path. The build log names no test program and no test run.
build_package() {
  local deb log=$1/build-deb/dpkg-buildpackage.log
  if ! deb=$(export DEB_BUILD_OPTIONS=nocheck && "$1/scripts/package.sh" 2>"$1.log" | tail -n 1) || [[ ! -f $deb ]]; then
    cat "$1.log" >&2
    echo "FAIL: building the package in $1" >&2
    return 1
  fi
  local tests
  tests=$(grep -E -e 'zentravo_[a-z_]+_tests' -e '(^|[ /])ctest( |$)' -e '^Test project ' "$log" | head -n 5) || true
  if [[ -n $tests ]]; then
    echo "FAIL: the build with DEB_BUILD_OPTIONS=nocheck in $1 built or ran tests:"$'\n'"$tests" >&2
    return 1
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
  local deb unpacked=()
  for deb in "$1" "$2"; do
    unpacked+=("$(mktemp -d "$scratch/unpacked-XXXXXX")")
    (cd "${unpacked[-1]}" && ar x "$deb" && mkdir files && tar -xf data.tar.* -C files)
  done
  # The package's members, then the files they hold, whose checksums differ.
  diff <(cd "${unpacked[0]}" && find . -type f -exec md5sum {} + | sort -k 2) \
    <(cd "${unpacked[1]}" && find . -type f -exec md5sum {} + | sort -k 2) || true
}

# The working tree is the commit when git sees nothing changed, added or left untracked.
if [[ -z $(git -C "$source_folder" status --porcelain) ]]; then
  first_deb=$(<"$package_folder/deb")
  first_changelog=$package_folder/zentravo/debian/changelog
  first_options=$(<"$package_folder/build-options")
  first="the package tests' build${first_options:+ with DEB_BUILD_OPTIONS=$first_options} of the sources without git history"
  tarball=''  # that build is the one from the files alone
  [[ $first_options != *nocheck* ]] ||
    echo "note: the package tests' package was built without the package's tests too: this shows no build with them"
else
  echo "note: the working tree has changes not yet committed; this compares commit $commit without them"
  first_sources=$scratch/one/zentravo
  clone "$first_sources"
  first_deb=$(build_package "$first_sources")
  first_changelog=$first_sources/debian/changelog
  first="a build from a clone"
  tarball=$scratch/tarball/zentravo-sources
fi

second=$scratch/a-second-folder/at/another-depth/zentravo-clone
clone "$second"
git -C "$second" ls-files -z | (cd "$second" && xargs -0 touch --date=2001-02-03T04:05:06Z)
# Fourteen hours east of UTC, written so that no time zone data is needed.
(export TZ=KIR-14 LC_ALL=C && umask 002 && build_package "$second" >"$scratch/second.deb") &
builds=($!)
if [[ -n $tarball ]]; then
  mkdir -p "$tarball"
  git -C "$source_folder" archive "$commit" | tar -x -C "$tarball"
  build_package "$tarball" >"$scratch/tarball.deb" &
  builds+=($!)
fi
status=0
for build in "${builds[@]}"; do wait "$build" || status=1; done
((status == 0)) || exit 1

compare "$first_deb" "$(<"$scratch/second.deb")" "$first and a build of a clone of $commit elsewhere, otherwise dated, without tests,"
[[ -z $tarball ]] ||
  compare "$first_deb" "$(<"$scratch/tarball.deb")" "$first and a build of the sources without git history"

changelog_time=$(dpkg-parsechangelog --file "$first_changelog" --show-field Timestamp)
dpkg-deb --extract "$first_deb" "$scratch/installed"
program_time=$(stat --format=%Y "$scratch/installed/usr/bin/zentravo")
((program_time == changelog_time)) ||
  record_failure "/usr/bin/zentravo is dated $program_time in the package, not $changelog_time, the changelog's date"

finish "reproducible: one $(basename "$first_deb") from every build of $commit, dated by the changelog"
