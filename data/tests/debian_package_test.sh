#!/usr/bin/env bash
# Checks the Debian package that build_package.sh built in PACKAGE_FOLDER: its name, its
# control fields (the libraries dpkg-shlibdeps finds in the program beside the faces and
# platform plugin that are loaded without being linked), its contents (the program and
# its desktop files under /usr, and nothing elsewhere), its copyright and changelog, that
# the program and its manual page say its version, that the program has every
# protection that Debian's hardening flags give on this release, that its warnings are
# reported and not fatal, and that lintian finds no error, no warning and no hardening
# tag in it.
#   debian_package_test.sh PACKAGE_FOLDER VERSION APP_ID
set -euo pipefail
package_folder=$1 version=$2 app_id=$3

# shellcheck source=checks.sh source-path=SCRIPTDIR
source "$(dirname "$0")/checks.sh"
out=$scratch
unset DEB_BUILD_OPTIONS DEB_BUILD_MAINT_OPTIONS CFLAGS CXXFLAGS CPPFLAGS LDFLAGS  # dpkg-buildflags reads them
export LC_ALL=C.UTF-8

deb=$(<"$package_folder/deb")
build_log=$package_folder/zentravo/build-deb/dpkg-buildpackage.log
[[ $(basename "$deb") == "zentravo_${version}_$(dpkg --print-architecture).deb" ]] ||
  record_failure "the package is $(basename "$deb")"

field() { dpkg-deb --field "$deb" "$1"; }
[[ $(field Package) == zentravo ]] || record_failure "Package: $(field Package)"
[[ $(field Version) == "$version" ]] || record_failure "Version: $(field Version)"
[[ $(field Section) == utils ]] || record_failure "Section: $(field Section)"
[[ $(field Maintainer) == *'<'*@*'>' ]] || record_failure "Maintainer: $(field Maintainer)"
[[ -n $(field Description) ]] || record_failure "no Description"
# The packages that hold the C and C++ runtimes and Qt's core and widget libraries
# here, whatever the release names them.
multiarch=$(dpkg-architecture --query DEB_HOST_MULTIARCH)
owner() { dpkg-query --search "*/$multiarch/$1" | sed 's/:.*//' | sort -u; }
depends=$(field Depends)
for package in "$(owner 'libc.so.6')" "$(owner 'libstdc++.so.6')" \
  "$(owner 'libQt6Core.so.6')" "$(owner 'libQt6Widgets.so.6')" \
  fonts-dejavu-extra fonts-symbola qt6-qpa-plugins; do
  [[ ", $depends," == *", $package"[\ ,]* ]] || record_failure "Depends lacks $package: $depends"
done
[[ $(field Suggests) == qt6-wayland ]] || record_failure "Suggests: $(field Suggests)"

contents=$(dpkg-deb --contents "$deb" | awk '{ print $1, $6 }')
for path in ./usr/bin/zentravo \
  ./usr/share/applications/zentravo.desktop \
  "./usr/share/metainfo/$app_id.metainfo.xml" \
  ./usr/share/man/man1/zentravo.1.gz \
  ./usr/share/icons/hicolor/48x48/apps/zentravo.png \
  ./usr/share/icons/hicolor/scalable/apps/zentravo.svg \
  ./usr/share/doc/zentravo/copyright \
  ./usr/share/doc/zentravo/changelog.gz; do
  grep -q " $path\$" <<<"$contents" || record_failure "the package lacks $path"
done
grep -q '^-rwxr-xr-x \./usr/bin/zentravo$' <<<"$contents" ||
  record_failure "/usr/bin/zentravo is not an executable file: $(grep ' ./usr/bin/zentravo$' <<<"$contents")"
outside=$(awk '$2 != "./" && $2 !~ /^\.\/usr\// { print $2 }' <<<"$contents")
[[ -z $outside ]] || record_failure "the package installs outside /usr: $outside"

dpkg-deb --extract "$deb" "$out/root"
program=$out/root/usr/bin/zentravo
[[ $(file -b "$program") == *", stripped"* ]] || record_failure "/usr/bin/zentravo is not stripped: $(file -b "$program")"

# The changelog's newest entry is this version, and the copyright file states the
# licence the metainfo declares.
doc=$out/root/usr/share/doc/zentravo
if [[ -f $doc/changelog.gz ]]; then
  gzip -dc "$doc/changelog.gz" >"$out/changelog"
  changelog_version=$(dpkg-parsechangelog --file "$out/changelog" --show-field Version)
  [[ $changelog_version == "$version" ]] ||
    record_failure "the changelog's newest entry is $changelog_version, the package $version"
fi
# The metainfo declares two: the program's, which the copyright file gives all files,
# and its own, which the copyright file gives the metainfo file.
if [[ -f $doc/copyright ]]; then
  metainfo=data/$app_id.metainfo.xml
  declared() { sed -n "s:.*<$1>\(.*\)</$1>.*:\1:p" "$out/root/usr/share/metainfo/$app_id.metainfo.xml"; }
  # The License of the copyright file's paragraph whose Files are exactly $1.
  licence_of() {
    awk -v files="$1" '/^Files:/ { sub(/^Files: */, ""); current = $0 }
      /^License:/ && current == files { sub(/^License: */, ""); print } /^$/ { current = "" }' "$doc/copyright"
  }
  for pair in "* project_license" "$metainfo metadata_license"; do
    files=${pair% *} element=${pair##* }
    [[ -n $(declared "$element") && $(licence_of "$files") == "$(declared "$element")" ]] ||
      record_failure "the copyright file gives $files the licence \"$(licence_of "$files")\"," \
        "the metainfo's $element is \"$(declared "$element")\""
  done
fi

# The program says this version (the build gives it), and so does the manual page's
# title line (written by hand).
answer=$("$program" --version 2>&1) || true
[[ $answer == "zentravo $version" ]] || record_failure "zentravo --version says: $answer"
manual=$out/root/usr/share/man/man1/zentravo.1.gz
if [[ -f $manual ]]; then
  title=$(gzip -dc "$manual" | grep -m 1 '^\.TH ')
  [[ $title == *" \"Zentravo $version\" "* ]] || record_failure "the manual page's title line is: $title"
fi

# Each hardening feature that dpkg-buildflags turns on here, the line of hardening-check
# that reports it, and the flag that gives it. hardening-check answers "unknown" where
# the program holds nothing it could tell by (such as no call that fortifying changes);
# then the flag must be seen reaching the compiler or linker in the build log.
declare -A check_line=(
  [pie]="Position Independent Executable" [stackprotectorstrong]="Stack protected"
  [fortify]="Fortify Source functions" [relro]="Read-only relocations"
  [bindnow]="Immediate binding" [stackclash]="Stack clash protection"
  [branch]="Control flow integrity"
)
declare -A check_flag=(
  [pie]="-fPIE" [stackprotectorstrong]="-fstack-protector-strong"
  [fortify]="-D_FORTIFY_SOURCE=" [relro]="-z,relro" [bindnow]="-z,now"
  [stackclash]="-fstack-clash-protection" [branch]="-fcf-protection"
)
objects=$(dirname "$build_log")
start_file=$(c++ -print-file-name=Scrt1.o)
marked_for_control_flow() { readelf --notes "$1" | grep -q 'x86 feature: IBT, SHSTK'; }
# Its status counts every protection it knows, also those the flags do not give here.
report=$(hardening-check "$program" || true)
enabled=$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --query-features hardening |
  awk '/^Feature:/ { feature = $2 } /^Enabled: yes/ { print feature }')
for feature in $enabled; do
  line=${check_line[$feature]:-}
  [[ -n $line ]] || continue
  answer=$(sed -n "s/^ $line: //p" <<<"$report")
  case $answer in
    yes*) ;;
    unknown*)
      grep -q -e "${check_flag[$feature]}" "$build_log" ||
        record_failure "hardening-check: $line: $answer, and ${check_flag[$feature]} is not in the build log"
      echo "hardening-check: $line: $answer; the build passed ${check_flag[$feature]}"
      ;;
    no*)
      # The linker marks a program as protected only when every object it links is
      # marked, and the C runtime's start files of Debian 12 and 13 are not: the program
      # then cannot be, though every object of ours is built with the protection.
      if [[ $feature == branch ]] && grep -q -e -fcf-protection "$build_log" &&
        marked_for_control_flow "$(find "$objects" -name main.cpp.o | head -n 1)" &&
        ! marked_for_control_flow "$start_file"; then
        echo "hardening-check: $line: $answer; the build passed -fcf-protection and our objects are" \
          "marked for it, but the C runtime's $start_file is not, so the linked program cannot be"
      else
        record_failure "hardening-check: $line: $answer"
      fi
      ;;
    *) record_failure "hardening-check: $line: ${answer:-not reported}" ;;
  esac
done
grep -q -- '-D_FORTIFY_SOURCE=' "$build_log" || record_failure "-D_FORTIFY_SOURCE did not reach the compiler"
# The package's compiler reports warnings and goes on: a newer compiler's new warning
# must not stop Debian's build. And it reads files of any size on every architecture.
compiles=$(grep -E -- ' -c [^ ]*\.cpp( |$)' "$build_log" || true)
grep -q -- ' -Wall ' <<<"$compiles" || record_failure "the package's compiler was not given the warnings"
# Debian's own -Werror=format-security makes one kind fatal, as on every package.
! grep -qE -- ' -Werror( |$)' <<<"$compiles" || record_failure "a warning would stop the package's build (-Werror)"
grep -q -- '-D_FILE_OFFSET_BITS=64' <<<"$compiles" || record_failure "the package is built without 64-bit file offsets"

# Run as root, lintian says it would rather not be; that is no finding. Its information
# and pedantic tags are shown; none may be about hardening.
status=0
findings=$(lintian --fail-on error,warning --pedantic --display-info --tag-display-limit 0 "$deb" 2>&1) || status=$?
findings=$(grep -v '^running with root privileges' <<<"$findings" || true)
((status == 0)) || record_failure "lintian, status $status:"$'\n'"$findings"
! grep -q 'hardening' <<<"$findings" || record_failure "lintian finds hardening tags:"$'\n'"$findings"
[[ -z $findings ]] || echo "lintian's information and pedantic tags:"$'\n'"$findings"

finish "$(basename "$deb"): fields, contents, copyright, changelog and hardening as expected; lintian clean"
