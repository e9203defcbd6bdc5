#!/usr/bin/env bash
# Installs a build into a fresh prefix and checks what a desktop finds there: the
# program; a valid desktop entry whose Exec and Icon resolve inside the tree; the icon
# at every size, each picture as large as its folder says; valid AppStream metainfo that
# launches that desktop entry; and a manual page that renders without a warning.
#   install_tree_test.sh BUILD_FOLDER APP_ID ICON_FOLDER   (the hicolor folder of the sources)
set -euo pipefail
build=$1 app_id=$2 icon_folder=$3

# shellcheck source=checks.sh source-path=SCRIPTDIR
source "$(dirname "$0")/checks.sh"
prefix=$scratch
# Runs a checker that must pass and print nothing: a warning or hint is a fault too.
silent() {
  local output
  if ! output=$("$@" 2>&1) || [[ -n $output ]]; then record_failure "$*:"$'\n'"$output"; fi
}

cmake --install "$build" --prefix "$prefix" >/dev/null

[[ -x $prefix/bin/zentravo ]] || record_failure "bin/zentravo is missing or not executable"

desktop=$prefix/share/applications/zentravo.desktop
if [[ -f $desktop ]]; then
  silent desktop-file-validate "$desktop"
  exec_name=$(sed -n 's/^Exec=//p' "$desktop")
  [[ -x $prefix/bin/$exec_name ]] || record_failure "Exec=$exec_name is not a program of the tree"
  icon_name=$(sed -n 's/^Icon=//p' "$desktop")
  [[ $icon_name == zentravo ]] || record_failure "Icon=$icon_name is not the icon the tree installs"
else
  record_failure "no desktop entry share/applications/zentravo.desktop"
fi

icons=$prefix/share/icons/hicolor
sizes=$(find "$icon_folder" -mindepth 1 -maxdepth 1 -type d -name '[0-9]*x[0-9]*' -printf '%f\n' | sed 's/x.*//' | sort -n)
[[ -n $sizes ]] || record_failure "no icon sizes in $icon_folder"
for size in $sizes; do
  png=$icons/${size}x${size}/apps/zentravo.png
  if [[ ! -f $png ]]; then
    record_failure "no icon ${size}x${size}"
  elif [[ $(file -b "$png") != "PNG image data, $size x $size,"* ]]; then
    record_failure "${size}x${size}/apps/zentravo.png is $(file -b "$png")"
  fi
done
[[ $(file -b "$icons/scalable/apps/zentravo.svg" 2>&1) == SVG* ]] ||
  record_failure "no SVG icon in scalable/apps"

metainfo=$prefix/share/metainfo/$app_id.metainfo.xml
if [[ -f $metainfo ]]; then
  # The whole tree, so that the desktop entry the metainfo launches is looked up too;
  # strict, so that a warning or an info fails as well. The metainfo names its developer
  # with <developer>, which AppStream 1.0 asks for; AppStream 0.16 (Debian 12) knows
  # only the older <developer_name> and notes the newer tag as unknown, its only finding.
  if ! output=$(appstreamcli validate-tree --no-net --strict "$prefix" 2>&1); then
    findings=$(grep -E '^ +[EWI]: ' <<<"$output" || true)
    appstream_version=$(appstreamcli --version | sed -n 's/^AppStream version: //p')
    if ! dpkg --compare-versions "$appstream_version" lt 1.0 ||
      [[ $findings != *"unknown-tag developer" || $(wc -l <<<"$findings") -ne 1 ]]; then
      record_failure "appstreamcli validate-tree:"$'\n'"$output"
    fi
  fi
else
  record_failure "no metainfo share/metainfo/$app_id.metainfo.xml"
fi

manual=$prefix/share/man/man1/zentravo.1
if [[ -f $manual ]]; then
  silent groff -man -Tutf8 -ww -z "$manual"
  # mandb and whatis read the NAME section; a malformed one leaves the page unlisted.
  [[ $(lexgrog "$manual" 2>&1) == *'"zentravo - '* ]] || record_failure "lexgrog: $(lexgrog "$manual" 2>&1)"
else
  record_failure "no manual page share/man/man1/zentravo.1"
fi

finish "install tree: complete and valid"
