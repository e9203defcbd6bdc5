#!/usr/bin/env bash
# Builds the Debian package of the commit checked out twice, from two clones in folders
# of different names and depths, at different times, with the second clone's files
# dated otherwise and the second build under another time zone, locale and umask, and
# checks that the two packages are the same byte for byte and that their files carry
# the commit's time. Then checks that sources without their git history (as in a
# tarball) take their date from the Debian changelog.
# What is compared is the commit as committed: changes not yet committed are left out.
#   reproducible_package_test.sh SOURCE_FOLDER
set -euo pipefail
source_folder=$1

# shellcheck source=checks.sh source-path=SCRIPTDIR
source "$(dirname "$0")/checks.sh"

# What the caller's shell exports must not choose the date, the flags or the generator.
unset SOURCE_DATE_EPOCH CFLAGS CXXFLAGS CPPFLAGS LDFLAGS DESTDIR \
  CMAKE_BUILD_TYPE CMAKE_GENERATOR CMAKE_TOOLCHAIN_FILE CMAKE_EXPORT_COMPILE_COMMANDS
export LC_ALL=C.UTF-8 TZ=UTC
umask 022

if ! commit=$(git -C "$source_folder" rev-parse --verify HEAD 2>/dev/null); then
  echo "$source_folder is not a git checkout: nothing to clone"
  exit 77
fi
if [[ -n $(git -C "$source_folder" status --porcelain --untracked-files=no) ]]; then
  echo "note: the working tree has changes not yet committed; this compares commit $commit without them"
fi
commit_time=$(git -C "$source_folder" log -1 --format=%ct "$commit")
architecture=$(dpkg --print-architecture)

# build_package CLONE: the package, built as the README says, in CLONE/build.
build_package() {
  local clone=$1
  {
    cmake -S "$clone" -B "$clone/build" -G Ninja -DZENTRAVO_BUILD_TESTS=OFF &&
      cmake --build "$clone/build" -j2 &&
      (cd "$clone/build" && cpack -G DEB)
  } >"$clone.log" 2>&1 || {
    cat "$clone.log"
    echo "FAIL: building the package in $clone"
    exit 1
  }
  if ! grep -q "Source date: $commit_time, from the commit" "$clone.log"; then
    echo "FAIL: $clone: $(grep 'Source date' "$clone.log" || echo 'no source date'), not $commit_time from the commit"
    exit 1
  fi
}

clone() {
  git clone --quiet --no-checkout "$source_folder" "$1"
  git -C "$1" checkout --quiet --detach "$commit"
}

first=$scratch/one/zentravo
second=$scratch/a-second-folder/at/another-depth/zentravo-clone
clone "$first"
build_package "$first"
clone "$second"
git -C "$second" ls-files -z | (cd "$second" && xargs -0 touch --date=2001-02-03T04:05:06Z)
# Fourteen hours east of UTC, written so that no time zone data is needed.
(export TZ=KIR-14 LC_ALL=C && umask 002 && build_package "$second")

debs=("$first/build"/zentravo_*_"$architecture".deb)
deb=$(basename "${debs[0]}")
if cmp --quiet "$first/build/$deb" "$second/build/$deb"; then
  echo "the two builds of $commit give the same $deb"
else
  fail "the two builds of $commit give different packages"
  for clone in "$first" "$second"; do
    mkdir "$clone/unpacked"
    (cd "$clone/unpacked" && ar x "../build/$deb" && mkdir files && tar -xf data.tar.* -C files)
  done
  # The package's members, then the files they hold, whose checksums differ.
  diff <(cd "$first/unpacked" && find . -type f -exec md5sum {} + | sort -k 2) \
    <(cd "$second/unpacked" && find . -type f -exec md5sum {} + | sort -k 2) || true
fi

dpkg-deb --extract "$first/build/$deb" "$scratch/installed"
program_time=$(stat --format=%Y "$scratch/installed/usr/bin/zentravo")
((program_time == commit_time)) ||
  fail "/usr/bin/zentravo is dated $program_time in the package, not $commit_time, the commit's time"

# Sources without their history, as a tarball holds them: configuring alone shows the date.
tarball=$scratch/tarball/zentravo-sources
mkdir -p "$tarball"
git -C "$source_folder" archive "$commit" | tar -x -C "$tarball"
changelog_time=$(dpkg-parsechangelog --file "$tarball/data/debian/changelog" --show-field Timestamp)
configured=$(cmake -S "$tarball" -B "$tarball/build" -DZENTRAVO_BUILD_GUI=OFF -DZENTRAVO_BUILD_TESTS=OFF 2>&1) || {
  echo "$configured"
  exit 1
}
grep -q "Source date: $changelog_time, from the Debian changelog" <<<"$configured" ||
  fail "sources without git: $(grep 'Source date' <<<"$configured" || echo 'no source date'), not $changelog_time from the changelog"

finish "reproducible: one $deb from two clones of $commit, dated by the commit"
