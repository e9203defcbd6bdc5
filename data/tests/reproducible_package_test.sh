#!/usr/bin/env bash
# Checks that the Debian package of the commit checked out is the same byte for byte
# however it is built, in two steps that let the two builds run side by side:
#   reproducible_package_test.sh build SOURCE_FOLDER BUILD_FOLDER
#   reproducible_package_test.sh compare SOURCE_FOLDER PACKAGE_FOLDER BUILD_FOLDER
# "build" builds the package with scripts/package.sh from a clone of the commit in a
# folder of another name and depth, with the clone's files dated otherwise, and under
# another time zone, locale and umask. "compare" compares that package with the one
# build_package.sh built for the package tests (PACKAGE_FOLDER), at another time, from
# a copy of the files git tracks, without their git history, as a tarball holds them;
# scripts/package.sh takes them otherwise than from a clone. Both are built without
# the package's own tests (DEB_BUILD_OPTIONS=nocheck), which the suite runs in its own
# builds; that nocheck changes nothing in the package is shown by
# scripts/test-in-debian.sh, whose build of the package runs them. Every package's
# files carry the date of the newest entry of debian/changelog.
# What is compared is the commit as committed. The package tests' package holds the
# working tree's files; where these differ from the commit, "compare" builds the
# commit's files without their git history instead.
set -euo pipefail
step=${1:-} source_folder=${2:-}
case $step in
  build) (($# == 3)) && out=$3 ;;
  compare) (($# == 4)) && package_folder=$3 out=$4 ;;
  *) false ;;
esac || { echo "usage: reproducible_package_test.sh build|compare SOURCE_FOLDER [PACKAGE_FOLDER] BUILD_FOLDER" >&2; exit 2; }

# shellcheck source=checks.sh source-path=SCRIPTDIR
source "$(dirname "$0")/checks.sh"

# What the caller's shell exports must not choose the date or the flags.
unset SOURCE_DATE_EPOCH DEB_BUILD_OPTIONS DEB_BUILD_MAINT_OPTIONS DEB_BUILD_PROFILES \
  CFLAGS CXXFLAGS CPPFLAGS LDFLAGS
export LC_ALL=C.UTF-8 TZ=UTC
umask 022

# check_tests LOG: that dpkg-buildpackage's LOG of a build told nocheck names no test
# program and no test run.
check_tests() {
  local tests
  tests=$(grep -E -e 'zentravo_[a-z_]+_tests' -e '(^|[ /])ctest( |$)' -e '^Test project ' "$1" | head -n 5) || true
  [[ -z $tests ]] || { echo "FAIL: the build with DEB_BUILD_OPTIONS=nocheck built or ran tests:"$'\n'"$tests" >&2; return 1; }
}

# build_package SOURCES: the package, built as the README says with
# DEB_BUILD_OPTIONS=nocheck; prints its path.
build_package() {
  local deb
  if ! deb=$(DEB_BUILD_OPTIONS=nocheck "$1/scripts/package.sh" 2>"$1.log" | tail -n 1) || [[ ! -f $deb ]]; then
    cat "$1.log" >&2
    echo "FAIL: building the package in $1 with DEB_BUILD_OPTIONS=nocheck" >&2
    return 1
  fi
  check_tests "$1/build-deb/dpkg-buildpackage.log"
  echo "$deb"
}

if [[ $step == build ]]; then
  rm -rf --one-file-system "$out"
  mkdir -p "$out"
  if ! git -C "$source_folder" rev-parse --verify HEAD >"$out/commit" 2>/dev/null; then
    echo "$source_folder is not a git checkout: nothing to clone"
    exit 77
  fi
  clone=$out/a-second-folder/at/another-depth/zentravo-clone
  git clone --quiet --no-checkout "$source_folder" "$clone"
  git -C "$clone" checkout --quiet --detach "$(<"$out/commit")"
  git -C "$clone" ls-files -z | (cd "$clone" && xargs -0 touch --date=2001-02-03T04:05:06Z)
  # Fourteen hours east of UTC, written so that no time zone data is needed.
  (export TZ=KIR-14 LC_ALL=C && umask 002 && build_package "$clone") >"$out/deb"
  echo "built $(<"$out/deb") from a clone of $(<"$out/commit")"
  exit 0
fi

[[ -s $out/deb ]] || { echo "$out holds no package: the build step skipped"; exit 77; }
commit=$(<"$out/commit")
second_deb=$(<"$out/deb")
second="a build of a clone of $commit elsewhere, otherwise dated,"

# The working tree is the commit when git sees nothing changed, added or left untracked.
if [[ -z $(git -C "$source_folder" status --porcelain) &&
      $(git -C "$source_folder" rev-parse HEAD) == "$commit" ]]; then
  first_deb=$(<"$package_folder/deb")
  first_changelog=$package_folder/zentravo/debian/changelog
  [[ $(<"$package_folder/build-options") != nocheck ]] ||
    check_tests "$package_folder/zentravo/build-deb/dpkg-buildpackage.log"
  first="the package tests' build of the sources without git history"
else
  echo "note: the working tree has changes not yet committed; this compares commit $commit without them"
  first_sources=$scratch/tarball/zentravo-sources
  mkdir -p "$first_sources"
  git -C "$source_folder" archive "$commit" | tar -x -C "$first_sources"
  first_deb=$(build_package "$first_sources")
  first_changelog=$first_sources/debian/changelog
  first="a build of the commit's files without git history"
fi

"$(dirname "$0")/compare_packages.sh" "$first_deb" "$second_deb" "$first and $second" || failures=$((failures + 1))

changelog_time=$(dpkg-parsechangelog --file "$first_changelog" --show-field Timestamp)
dpkg-deb --extract "$first_deb" "$scratch/installed"
program_time=$(stat --format=%Y "$scratch/installed/usr/bin/zentravo")
((program_time == changelog_time)) ||
  record_failure "/usr/bin/zentravo is dated $program_time in the package, not $changelog_time, the changelog's date"

finish "reproducible: one $(basename "$first_deb") from every build of $commit, dated by the changelog"
