#!/usr/bin/env bash
# Switches the desktop's colour scheme while the program runs, as a desktop does, and
# checks that the window is then what a fresh start under the new scheme shows: the
# same picture, the same accessibility tree, every edit box's text and both captions
# at 3 : 1 or more, and the window where it was. Texts are typed into every box first;
# in one switch part of the output box's text is selected and the focus is in it. A
# switch while the error box is up leaves both the box and the window under it
# following the new scheme. Given SCHEME_FORM, a window with a caption that reads on
# dark schemes only (the program's own has none), it checks instead that a screen
# reader listening on the accessibility bus hears the caption shown when a switch makes
# it read and hidden when a switch makes it unreadable, never created or destroyed.
#   scheme_switch_test.sh PROGRAM MECHANISM [SCHEME_FORM]
# MECHANISM: kde, a kdeglobals rewritten as KConfig writes it (a new file renamed over
# the old one) and then the desktop portal's SettingChanged signal, to which Qt's own
# KDE platform theme listens; plasma, the same kdeglobals and then KGlobalSettings'
# notifyChange signal, to which KDE's own platform theme (plasma-integration, which a
# Plasma 6 desktop loads) listens; or gtk, the GTK theme name that xsettingsd serves
# on X, changed and then SIGHUP, to which Qt's gtk3 platform theme listens from Qt
# 6.8 on. A mechanism that the release's Qt cannot follow, or whose theme is not
# installed, skips with status 77 and its reason.
# The text cursor is kept from blinking (KDE's CursorBlinkRate 0, GTK's
# Net/CursorBlink 0): it then shows, or not, the same in every picture.
set -euo pipefail
program=$(realpath "$1") mechanism=$2 scheme_form=${3:+$(realpath "$3")}
here=$(realpath "$(dirname "$0")")
testing=$here/../../testing
# shellcheck source=../../testing/desktop_session.sh source-path=SCRIPTDIR
source "$testing/desktop_session.sh"
# shellcheck source=main_window.sh source-path=SCRIPTDIR
source "$here/main_window.sh"

qt_version=$(pkg-config --modversion Qt6Core)
kde_plugin=(/usr/lib/*/qt6/plugins/platformthemes/KDEPlasmaPlatformTheme6.so)
case $mechanism in
  kde)
    if [[ -e ${kde_plugin[0]} ]]; then
      echo "SKIP: KDE's own platform theme (plasma-integration) is installed, and Qt loads it in place of its own KDE theme"
      exit 77
    fi
    switches=("breeze breeze-dark" "breeze high-contrast" "breeze-dark breeze" "breeze breeze-dark selected")
    ;;
  plasma)
    if [[ ! -e ${kde_plugin[0]} ]]; then
      echo "SKIP: KDE's own platform theme, of plasma-integration, is not installed"
      exit 77
    fi
    switches=("breeze breeze-dark" "breeze-dark breeze" "breeze breeze-dark selected")
    ;;
  gtk)
    if [[ $(printf '%s\n' "$qt_version" 6.8 | sort -V | head -n 1) != 6.8 ]]; then
      echo "SKIP: Qt $qt_version's gtk3 platform theme does not follow a GTK theme changed while a program runs"
      exit 77
    fi
    dpkg-query -W -f='${Status}\n' qt6-gtk-platformtheme xsettingsd 2>/dev/null | grep -c 'install ok installed' |
      grep -qx 2 || fail "needs qt6-gtk-platformtheme and xsettingsd"
    switches=("Adwaita Adwaita-dark" "Adwaita-dark Adwaita" "Adwaita Adwaita-dark selected")
    ;;
  *) fail "unknown mechanism $mechanism" ;;
esac

# The scheme $1, given as the desktop gives it, before the program starts or while
# it runs.
kdeglobals=$HOME/.config/kdeglobals
xsettings=$session_folder/xsettingsd.conf
write_scheme() {
  if [[ $mechanism != gtk ]]; then
    mkdir -p "$HOME/.config"
    { cat "$here/colour_schemes/$1.kdeglobals"; printf '\n[KDE]\nCursorBlinkRate=0\n'; } >"$kdeglobals.new"
    mv "$kdeglobals.new" "$kdeglobals"
  else
    printf 'Net/ThemeName "%s"\nNet/CursorBlink 0\n' "$1" >"$xsettings.new"
    mv "$xsettings.new" "$xsettings"
    # xsettingsd reads its file again on SIGHUP; once running it serves the new one.
    if [[ -n ${xsettingsd_pid:-} ]]; then
      kill -HUP "$xsettingsd_pid"
      sleep 0.3
    fi
  fi
}
switch_scheme() {
  write_scheme "$1"
  if [[ $mechanism == kde ]]; then
    local name
    name=$(awk -F= '$1 == "ColorScheme" { print $2 }' "$kdeglobals")
    dbus-send --session --type=signal /org/freedesktop/portal/desktop org.freedesktop.portal.Settings.SettingChanged \
      string:org.kde.kdeglobals.General string:ColorScheme "variant:string:$name"
  elif [[ $mechanism == plasma ]]; then
    # KDE's "palette changed", which KDE's own platform theme hears.
    dbus-send --session --type=signal /KGlobalSettings org.kde.KGlobalSettings.notifyChange int32:0 int32:0
  fi
}

# Qt's Fusion style, which draws a control only from its palette. Where KDE's own
# platform theme is installed, it would load KDE's Breeze style, which draws the focus
# frame in KDE's focus colour of the scheme it read at start, not in the palette: after
# a switch that frame alone differs from a fresh start's, in a window whose palettes
# are a fresh start's.
export QT_STYLE_OVERRIDE=Fusion

session_start_x_server
session_start_window_manager
session_start_accessibility_bus  # a session bus too, which carries the portal's signal
if [[ $mechanism == kde ]]; then
  export XDG_CURRENT_DESKTOP=KDE KDE_SESSION_VERSION=5
elif [[ $mechanism == plasma ]]; then
  export XDG_CURRENT_DESKTOP=KDE KDE_SESSION_VERSION=6  # as Plasma 6, whose theme Qt then loads
else
  export XDG_CURRENT_DESKTOP=GNOME QT_QPA_PLATFORMTHEME=gtk3
  write_scheme Adwaita
  session_spawn xsettingsd --config "$xsettings" >"$session_folder/xsettingsd.log" 2>&1
  xsettingsd_pid=$!
  sleep 0.5
fi

# Starts the program, types into every box, and with "selected" selects the last four
# characters of the output box, leaving the focus there.
start_and_type() {
  session_start_program "$program"
  window=$(session_wait_for_window '^ZENTRAVO$')
  session_window_geometry "$window"
  sleep 0.3
  type_into_every_box
  if [[ ${1:-} == selected ]]; then
    click Edit3
    xdotool key End shift+Left shift+Left shift+Left shift+Left
    park_pointer
  fi
  sleep 0.5
}
accessibility_tree() { /usr/bin/python3 "$here/accessibility_tree.py"; }

if [[ -n $scheme_form ]]; then
  # What a screen reader that holds the tree hears as "Clear" comes to read, on a dark
  # scheme, and no longer reads, on a light one. The listener starts first: Qt asks
  # which events are listened to as it starts, and sends only those.
  read -r light dark _ <<<"${switches[0]}"
  events=$session_folder/accessibility_events
  session_spawn /usr/bin/python3 "$here/accessibility_events.py" >"$events" 2>&1
  session_poll 100 grep -qx listening "$events" || fail "the listener did not start: $(cat "$events")"
  write_scheme "$light"
  session_start_program "$scheme_form"
  session_wait_for_window '^SCHEME FORM$' >/dev/null
  sleep 0.5  # what the window's showing announces is heard before the switches
  since_switch() { tail -n +"$((heard_before + 1))" "$events"; }
  # shellcheck disable=SC2317  # called through session_poll
  told_showing() { since_switch | grep -qx "object:state-changed:showing $1 Clear Clear"; }
  # Qt tells of a created or destroyed control as a child added to or removed from the window.
  # shellcheck disable=SC2317  # called through check
  told_neither_created_nor_destroyed() { ! since_switch | grep -q '^object:children-changed.* Clear$'; }
  for step in "$dark 1 shown" "$light 0 hidden"; do
    read -r scheme showing what <<<"$step"
    heard_before=$(wc -l <"$events")
    switch_scheme "$scheme"
    session_poll 100 told_showing "$showing" ||
      check "to $scheme: a screen reader is not told that Clear is $what; it heard: $(since_switch | tr '\n' ';')" false
    sleep 0.5  # for anything else that the switch announces
    check "to $scheme: a screen reader is told that Clear, which stays, was created or destroyed: $(since_switch | tr '\n' ';')" \
      told_neither_created_nor_destroyed
    echo "to $scheme: heard $(since_switch | tr '\n' ';')"
  done
  ((failures == 0)) || fail "$failures checks of what a screen reader hears"
  session_end_program
  echo "scheme switch ($mechanism): a screen reader hears Clear shown and hidden"
  exit 0
fi

for switch in "${switches[@]}"; do
  read -r from to selected <<<"$switch"
  what="$from -> $to${selected:+, with a selection}"
  # What a fresh start under the new scheme shows.
  write_scheme "$to"
  start_and_type "$selected"
  fresh_picture=$(settled_window_digest)
  fresh_tree=$(accessibility_tree)
  session_end_program

  write_scheme "$from"
  start_and_type "$selected"
  place=$X,$Y
  check "$what: the window looks the same under $from as under $to; the switch would show nothing" \
    test "$(settled_window_digest)" != "$fresh_picture"
  switch_scheme "$to"
  # shellcheck disable=SC2016  # eval expands it, at each try
  session_poll 100 eval 'test "$(window_digest)" = "$fresh_picture"' ||
    check "$what: the window is not the picture of a fresh start under $to" false
  session_window_geometry "$window"
  check "$what: the window moved from $place to $X,$Y" test "$X,$Y" = "$place"
  read_contrasts Edit1 Edit2 Edit3 Edit4 Button1 Button2
  for control in Edit1 Edit2 Edit3 Edit4 Button1 Button2; do
    read -r ratio background text <<<"${contrasts[$control]}"
    echo "$what: $control $text on $background, $ratio : 1"
    check "$what: $control, $text on $background, is $ratio : 1" at_least "$ratio" 3
  done
  check "$what: a screen reader finds another window than at a fresh start" \
    diff <(echo "$fresh_tree") <(accessibility_tree)
  if ((failures > 0)); then
    "$testing/screen.py" png "$(pwd)/scheme_switch_$mechanism.png"
    fail "$failures checks after $what; the screen is in $(pwd)/scheme_switch_$mechanism.png"
  fi
  session_end_program
done
# A switch while the error box is up: the box takes the new scheme's window colour,
# and the window under it, inactive now, keeps every text readable.
if [[ $mechanism != gtk ]]; then
  write_scheme breeze
  start_and_type
  click Button1  # the key file chiave-mancante is not there
  session_poll 100 error_box "$window" >/dev/null || fail "no error box appeared: $(program_errors)"
  sleep 0.5
  switch_scheme breeze-dark
  box_window=$(awk -F= '/^\[Colors:Window\]/ { window = 1 } window && $1 == "BackgroundNormal" { print $2; exit }' \
    "$here/colour_schemes/breeze-dark.kdeglobals")
  # shellcheck disable=SC2016  # eval expands it, at each try
  session_poll 50 eval 'test "$(error_box_colour "$window")" = "$box_window"' ||
    check "with the error box up: the box is $(error_box_colour "$window"), not Breeze Dark's $box_window" false
  session_window_geometry "$window"
  read_contrasts Edit2 Edit3 Button1 Button2  # the run emptied the choice and key name boxes
  for control in Edit2 Edit3 Button1 Button2; do
    read -r ratio background text <<<"${contrasts[$control]}"
    check "with the error box up: $control, $text on $background, is $ratio : 1" at_least "$ratio" 3
  done
  if ((failures > 0)); then
    "$testing/screen.py" png "$(pwd)/scheme_switch_$mechanism.png"
    fail "$failures checks with the error box up; the screen is in $(pwd)/scheme_switch_$mechanism.png"
  fi
  echo "with the error box up: the box and the window follow"
  session_end_program
fi
echo "scheme switch ($mechanism): ${#switches[@]} passed, 0 failed"
