#!/usr/bin/env bash
# Checks with reprotest, Debian's tool for it, that the Debian package of the commit
# checked out is the same byte for byte however it is built: its control build is the
# one build_package.sh built for the package tests (PACKAGE_FOLDER), and reprotest
# builds the package once more with scripts/package.sh from a clone of the commit,
# varying everything it can vary but the user and the host name (which need other
# accounts and a namespace of their own): the build path, the order in which folders
# list their files (disorderfs, where FUSE can mount it; the test says when not), the
# date (faketime), time zone, locale, umask, environment, home, PATH, the kernel's
# personality, address space randomisation and the number of processors (and so of
# the build's jobs, a job a processor, as in the package tests' build). The clone's
# files are dated otherwise too, which reprotest does not vary; the package tests'
# package is built from a copy of the files git tracks, without their git history, as
# a tarball holds them, which scripts/package.sh takes otherwise than from a clone.
# Both are built without the package's own tests (DEB_BUILD_OPTIONS=nocheck), which
# the suite runs in its own builds; that nocheck changes nothing in the package is
# shown by scripts/test-in-debian.sh, whose build of the package runs them. Every
# package's files carry the date of the newest entry of debian/changelog.
#   reproducible_package_test.sh SOURCE_FOLDER PACKAGE_FOLDER BUILD_FOLDER
# What is compared is the commit as committed. The package tests' package holds the
# working tree's files; where these differ from the commit, reprotest builds those
# files instead, without their git history.
set -euo pipefail
(($# == 3)) || { echo "usage: reproducible_package_test.sh SOURCE_FOLDER PACKAGE_FOLDER BUILD_FOLDER" >&2; exit 2; }
source_folder=$1 package_folder=$2 out=$3

# As root, in mount and PID namespaces of its own, which end with the test: nothing it
# mounts (disorderfs) or starts outlives it, however it ends.
# In a chroot, whose root is no mount point, the root's propagation cannot be made
# private: there the new namespace keeps the propagation it has.
if ((EUID == 0)) && [[ -z ${ZENTRAVO_REPRODUCIBLE_NAMESPACES:-} ]]; then
  propagation=private
  unshare --mount --propagation private true 2>/dev/null || propagation=unchanged
  ZENTRAVO_REPRODUCIBLE_NAMESPACES=1 exec unshare --mount --propagation "$propagation" --pid --fork --kill-child \
    --mount-proc "$0" "$@"
fi
unset ZENTRAVO_REPRODUCIBLE_NAMESPACES

# shellcheck source=checks.sh source-path=SCRIPTDIR
source "$(dirname "$0")/checks.sh"

# What the caller's shell exports must not choose the date or the flags.
unset SOURCE_DATE_EPOCH DEB_BUILD_OPTIONS DEB_BUILD_MAINT_OPTIONS DEB_BUILD_PROFILES \
  CFLAGS CXXFLAGS CPPFLAGS LDFLAGS
export LC_ALL=C.UTF-8 TZ=UTC
umask 022

[[ -s $package_folder/deb ]] || { echo "FAIL: $package_folder holds no package: its build failed"; exit 1; }
if ! commit=$(git -C "$source_folder" rev-parse --verify HEAD 2>/dev/null); then
  echo "$source_folder is not a git checkout: nothing to clone"
  exit 77
fi
control_deb=$(<"$package_folder/deb")
control_changelog=$package_folder/zentravo/debian/changelog

# check_tests LOG: that dpkg-buildpackage's LOG of a build told nocheck names no test
# program and no test run.
check_tests() {
  local tests
  tests=$(grep -E -e 'zentravo_[a-z_]+_tests' -e '(^|[ /])ctest( |$)' -e '^Test project ' "$1" | head -n 5) || true
  [[ -z $tests ]] || record_failure "the build with DEB_BUILD_OPTIONS=nocheck built or ran tests:"$'\n'"$tests"
}
[[ $(<"$package_folder/build-options") != nocheck ]] ||
  check_tests "$package_folder/zentravo/build-deb/dpkg-buildpackage.log"

rm -rf --one-file-system "$out"
mkdir -p "$out/tmp"
# The working tree is the commit when git sees nothing changed, added or left untracked.
sources=$out/a-second-folder/at/another-depth/zentravo-clone
if [[ -z $(git -C "$source_folder" status --porcelain) ]]; then
  git clone --quiet --no-checkout "$source_folder" "$sources"
  git -C "$sources" checkout --quiet --detach "$commit"
  git -C "$sources" ls-files -z | (cd "$sources" && xargs -0 touch --date=2001-02-03T04:05:06Z)
  built="a clone of $commit elsewhere, otherwise dated"
else
  echo "note: the working tree has changes not yet committed; this builds its files, not commit $commit"
  mkdir -p "$sources"
  tar -C "$package_folder/zentravo" --exclude=./build-deb --create . | tar -C "$sources" --extract
  built="the working tree's files elsewhere"
fi

# reprotest compares the artifacts of its builds by their paths under source-root.
deb_path=build-deb/$(basename "$control_deb")
mkdir -p "$out/control/source-root/build-deb"
cp "$control_deb" "$out/control/source-root/$deb_path"

# The locale it changes to is C, from the package tests' C.UTF-8: the Estonian one it
# would choose is not there without the 230 MB of locales-all, and a locale that is not
# there is C anyway.
variations=+all,-user_group,-domain_host,locales.locale=C
# disorderfs, through which reprotest shuffles the order of the files, needs FUSE.
mkdir -p "$out/fuse-probe/under" "$out/fuse-probe/over"
if disorderfs -q --shuffle-dirents=yes "$out/fuse-probe/under" "$out/fuse-probe/over" 2>"$out/fuse-probe.log"; then
  fusermount -u "$out/fuse-probe/over"
  varied="every variation but the user and the host name"
else
  echo "note: FUSE cannot mount here ($(head -n 1 "$out/fuse-probe.log")): the order of the files is not varied"
  variations+=,-fileordering
  varied="every variation but the user, the host name and the order of the files (no FUSE here)"
fi

# diff(1) says whether the packages are the same; compare_packages.sh then says how not.
# The build's jobs are counted in the build, under the processors reprotest gives it.
status=0
# shellcheck disable=SC2016
TMPDIR=$out/tmp reprotest --verbosity=1 --no-diffoscope --variations="$variations" \
  --control-build="$out/control" --store-dir="$out/store" \
  --source-root="$sources" 'DEB_BUILD_OPTIONS="nocheck parallel=$(nproc)" scripts/package.sh' "$deb_path" \
  >"$out/reprotest.log" 2>&1 || status=$?
grep -E '^INFO:reprotest.build:[A-Z_]+ variation' "$out/reprotest.log" || true
if ((status != 0)); then
  tail -n 40 "$out/reprotest.log"
  experiment_deb=$out/store/experiment-1/source-root/$deb_path
  if [[ -f $experiment_deb ]]; then
    "$(dirname "$0")/compare_packages.sh" "$control_deb" "$experiment_deb" \
      "The package tests' build and reprotest's build of $built" || true
  fi
  record_failure "reprotest, status $status: the whole log is $out/reprotest.log"
fi

changelog_time=$(dpkg-parsechangelog --file "$control_changelog" --show-field Timestamp)
dpkg-deb --extract "$control_deb" "$scratch/installed"
program_time=$(stat --format=%Y "$scratch/installed/usr/bin/zentravo")
((program_time == changelog_time)) ||
  record_failure "/usr/bin/zentravo is dated $program_time in the package, not $changelog_time, the changelog's date"

finish "reproducible: reprotest's build of $built, with $varied, gives the package tests' $(basename "$control_deb"), dated by the changelog"
