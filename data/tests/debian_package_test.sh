#!/usr/bin/env bash
# Makes the Debian package of a build with cpack, in a folder of its own, and checks its
# name, its control fields (the Qt libraries found by dpkg-shlibdeps beside the fonts and
# platform plugins that are loaded without being linked), its contents (the program and
# its desktop files under /usr, and nothing elsewhere), its copyright and changelog, and
# that lintian finds no error and no warning in it.
#   debian_package_test.sh BUILD_FOLDER VERSION APP_ID METAINFO
set -euo pipefail
build=$1 version=$2 app_id=$3 metainfo=$4

# shellcheck source=checks.sh source-path=SCRIPTDIR
source "$(dirname "$0")/checks.sh"
out=$scratch

if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1; then
  cat "$out/cpack.log"
  exit 1
fi
deb=$out/zentravo_${version}_$(dpkg --print-architecture).deb
if [[ ! -f $deb ]]; then
  echo "FAIL: cpack made no $(basename "$deb"), only:" "$out"/*.deb
  exit 1
fi

field() { dpkg-deb --field "$deb" "$1"; }
[[ $(field Package) == zentravo ]] || fail "Package: $(field Package)"
[[ $(field Version) == "$version" ]] || fail "Version: $(field Version)"
[[ $(field Section) == utils ]] || fail "Section: $(field Section)"
[[ $(field Maintainer) == *'<'*@*'>' ]] || fail "Maintainer: $(field Maintainer)"
[[ -n $(field Description) ]] || fail "no Description"
depends=$(field Depends)
for package in libc6 libstdc++6 libqt6core6 libqt6widgets6 \
  fonts-dejavu-extra fonts-symbola qt6-qpa-plugins; do
  [[ ", $depends," == *", $package"[\ ,]* ]] || fail "Depends lacks $package: $depends"
done

contents=$(dpkg-deb --contents "$deb" | awk '{ print $1, $6 }')
for path in ./usr/bin/zentravo \
  ./usr/share/applications/zentravo.desktop \
  "./usr/share/metainfo/$app_id.metainfo.xml" \
  ./usr/share/man/man1/zentravo.1.gz \
  ./usr/share/icons/hicolor/48x48/apps/zentravo.png \
  ./usr/share/icons/hicolor/scalable/apps/zentravo.svg \
  ./usr/share/doc/zentravo/copyright \
  ./usr/share/doc/zentravo/changelog.gz; do
  grep -q " $path\$" <<<"$contents" || fail "the package lacks $path"
done
grep -q '^-rwxr-xr-x \./usr/bin/zentravo$' <<<"$contents" ||
  fail "/usr/bin/zentravo is not an executable file: $(grep ' ./usr/bin/zentravo$' <<<"$contents")"
outside=$(awk '$2 !~ /^\.\/usr\// { print $2 }' <<<"$contents")
[[ -z $outside ]] || fail "the package installs outside /usr: $outside"

# The build keeps its debugging information; the package ships the program without it.
dpkg-deb --extract "$deb" "$out/root"
[[ $(file -b "$out/root/usr/bin/zentravo") == *", stripped"* ]] ||
  fail "/usr/bin/zentravo is not stripped: $(file -b "$out/root/usr/bin/zentravo")"

# The changelog's newest entry is this version, and the copyright file states the
# licence the metainfo declares.
doc=$out/root/usr/share/doc/zentravo
if [[ -f $doc/changelog.gz ]]; then
  gzip -dc "$doc/changelog.gz" >"$out/changelog"
  changelog_version=$(dpkg-parsechangelog --file "$out/changelog" --show-field Version)
  [[ $changelog_version == "$version" ]] ||
    fail "the changelog's newest entry is $changelog_version, the package $version"
fi
if [[ -f $doc/copyright ]]; then
  declared=$(sed -n 's:.*<project_license>\(.*\)</project_license>.*:\1:p' "$metainfo")
  licences=$(sed -n 's/^License: *//p' "$doc/copyright" | sort -u)
  [[ -n $declared && $licences == "$declared" ]] ||
    fail "the copyright file states the licences \"$licences\", the metainfo \"$declared\""
fi

# Run as root, lintian says it would rather not be; that is no finding.
status=0
findings=$(lintian --fail-on error,warning --no-tag-display-limit "$deb" 2>&1) || status=$?
((status == 0)) ||
  fail "lintian, status $status:"$'\n'"$(grep -v '^running with root privileges' <<<"$findings")"

finish "$(basename "$deb"): fields, contents, copyright and changelog as expected; lintian clean"
