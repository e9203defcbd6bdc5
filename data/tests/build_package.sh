#!/usr/bin/env bash
# The package that the package tests read, built once for all of them: scripts/package.sh
# run on a copy of the sources (the files git tracks, as they are in the working tree)
# in PACKAGE_FOLDER/zentravo, which it checks leaves nothing beside them. Writes the
# .deb's path to PACKAGE_FOLDER/deb and the build options to PACKAGE_FOLDER/build-options;
# dpkg-buildpackage's log and the objects it built stay in PACKAGE_FOLDER/zentravo/build-deb/
# for the tests that read them. A build
# option (nocheck) goes to DEB_BUILD_OPTIONS; with none, the package runs its own tests
# as a build daemon does. Like a build daemon, it runs a job a processor (parallel=N).
#   build_package.sh SOURCE_FOLDER PACKAGE_FOLDER [DEB_BUILD_OPTIONS]
set -euo pipefail
source_folder=$1 out=$2 build_options=${3:-}

unset SOURCE_DATE_EPOCH DEB_BUILD_OPTIONS DEB_BUILD_MAINT_OPTIONS DEB_BUILD_PROFILES \
  CFLAGS CXXFLAGS CPPFLAGS LDFLAGS
DEB_BUILD_OPTIONS="${build_options:+$build_options }parallel=$(nproc)"
export DEB_BUILD_OPTIONS
# The reproducibility test builds under another time zone, locale and umask than these.
export LC_ALL=C.UTF-8 TZ=UTC
umask 022

rm -rf --one-file-system "$out"
mkdir -p "$out/zentravo"
git -C "$source_folder" ls-files -z --cached --others --exclude-standard |
  (cd "$source_folder" && tar --create --no-recursion --null --files-from=-) | tar --extract -C "$out/zentravo"
if ! deb=$("$out/zentravo/scripts/package.sh" 2>"$out/package.log" | tail -n 1) || [[ ! -f $deb ]]; then
  cat "$out/package.log"
  echo "FAIL: scripts/package.sh made no package"
  exit 1
fi
leftovers=$(find "$out" -mindepth 1 -maxdepth 1 ! -name zentravo ! -name package.log)
if [[ -n $leftovers ]]; then
  echo "FAIL: scripts/package.sh left files beside the sources: $leftovers"
  exit 1
fi
echo "$deb" >"$out/deb"
echo "$build_options" >"$out/build-options"
echo "built $deb${build_options:+ with DEB_BUILD_OPTIONS=$build_options}"
