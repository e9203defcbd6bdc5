#!/usr/bin/env bash
# Starts the program under a desktop colour scheme given to Qt as a KDE desktop gives
# it (a kdeglobals in the home, XDG_CURRENT_DESKTOP=KDE), or as a GNOME-like desktop
# gives a dark GTK theme (Qt's gtk3 platform theme), types a text into every edit box
# and measures, on the screen's pixels, every edit box's text and every button's
# caption against what is around it: at least 3 : 1, hovered and pressed too. The
# selection, the focus frame and the error box must show as well. Under "default",
# Qt's own colours given as a KDE scheme, the window must be the very picture it is
# with no scheme at all.
#   colour_scheme_test.sh PROGRAM SCHEME
# SCHEME: default, breeze, breeze-dark or high-contrast (colour_schemes/SCHEME.kdeglobals),
# or gtk-dark.
set -euo pipefail
program=$(realpath "$1") scheme=$2
here=$(realpath "$(dirname "$0")")
testing=$here/../../testing
# shellcheck source=../../testing/desktop_session.sh source-path=SCRIPTDIR
source "$testing/desktop_session.sh"

# The scheme's edit box, which the choice box, whose red reads on every one of them,
# keeps: the proof that the scheme reached Qt. The scheme's window, which the error
# box shows. A GTK theme's colours are Qt's to work out: only "dark" is sure.
navy=0,0,128
case $scheme in
  default) view=255,255,255 box_background=239,239,239 ;;
  breeze) view=252,252,252 box_background=239,240,241 ;;
  breeze-dark) view=27,30,32 box_background=42,46,50 ;;
  high-contrast) view=0,0,0 box_background=0,0,0 ;;
  gtk-dark) view=dark box_background=dark ;;
  *) fail "unknown scheme $scheme" ;;
esac
# Qt's gtk3 platform theme is its own package; without it the scheme would not arrive,
# and the window would pass as a light one.
[[ $scheme != gtk-dark ]] || dpkg-query -W -f='${Status}' qt6-gtk-platformtheme 2>/dev/null | grep -q 'install ok installed' ||
  fail "Qt's gtk3 platform theme is missing: install qt6-gtk-platformtheme"

give_scheme() {
  if [[ $scheme == gtk-dark ]]; then
    export XDG_CURRENT_DESKTOP=GNOME QT_QPA_PLATFORMTHEME=gtk3 GTK_THEME=Adwaita:dark
  else
    session_give_kde_scheme "$here/colour_schemes/$scheme.kdeglobals"
  fi
}

session_start_x_server
# Every desktop has one; with none, Qt 6.4 maps the error box and never paints it.
session_start_window_manager

# shellcheck source=main_window.sh source-path=SCRIPTDIR
source "$here/main_window.sh"

# Starts the program and types into every edit box.
start_and_type() {
  session_start_program "$program"
  window=$(session_wait_for_window '^ZENTRAVO$')
  # Its place once it has fitted itself to the frame; where it was never framed, its
  # place as it is.
  session_wait_for_frame "$window" 649 356 || session_window_geometry "$window"
  sleep 0.3
  type_into_every_box
  sleep 0.5
}

# The contrast of the colours $1 and $2, given as R,G,B. screen.py imports Pillow,
# which Debian's own Python has, whatever python3 PATH finds first.
ratio_of() {
  /usr/bin/python3 -B -c "import sys; sys.path.insert(0, '$testing'); import screen; \
print(f'{screen.contrast_ratio(tuple(map(int, \"$1\".split(\",\"))), tuple(map(int, \"$2\".split(\",\")))):.2f}')"
}

if [[ $scheme == default ]]; then
  # Today's window, with no scheme: the picture the default scheme must give again.
  start_and_type
  plain=$(settled_window_digest)
  session_end_program
fi
give_scheme
start_and_type
if [[ $scheme == default ]]; then
  check "under Qt's own colours as a scheme the window differs from the window with none" \
    test "$(settled_window_digest)" = "$plain"
fi

# Each edit box's text and each caption, at rest, with ELABORA focused.
declare -A backgrounds
read_contrasts Edit1 Edit2 Edit3 Edit4 Button1 Button2
for control in Edit1 Edit2 Edit3 Edit4 Button1 Button2; do
  read -r ratio background text <<<"${contrasts[$control]}"
  backgrounds[$control]=$background
  echo "$scheme: $control $text on $background, $ratio : 1"
  check "$control: $text on $background is $ratio : 1" at_least "$ratio" 3
done

is_dark() { ! at_least "$(ratio_of "$1" 0,0,0)" 3; }
if [[ $view == dark ]]; then
  check "the scheme did not reach Qt: the choice box is ${backgrounds[Edit1]}" is_dark "${backgrounds[Edit1]}"
else
  check "the choice box is ${backgrounds[Edit1]}, not the scheme's $view" test "${backgrounds[Edit1]}" = "$view"
fi

# A hovered, then a pressed button; released away from it, so that it is not clicked.
for control in Button1 Button2; do
  # shellcheck disable=SC2046  # the two coordinates
  xdotool mousemove $(centre "$control")
  sleep 0.3
  read_contrasts "$control"
  read -r ratio background text <<<"${contrasts[$control]}"
  check "$control hovered: $text on $background is $ratio : 1" at_least "$ratio" 3
  xdotool mousedown 1
  sleep 0.3
  read_contrasts "$control"
  read -r ratio background text <<<"${contrasts[$control]}"
  check "$control pressed: $text on $background is $ratio : 1" at_least "$ratio" 3
  park_pointer
  xdotool mouseup 1
done

# The output box focused, its text selected: the focus frame stands out from the
# window, the selection from the box, the selected text from the selection.
click Edit3
xdotool key ctrl+a
park_pointer
sleep 0.3
read -r left top _ _ <<<"$(inside Edit3)"
{
  read -r ratio selection selected
  read -r red green blue
} < <("$testing/screen.py" contrast "$left" "$((top + 2))" 40 "$((32 - 10))" colours "$((X + 96 + 240)),$((Y + 240))")
frame=$red,$green,$blue
echo "$scheme: selection $selected on $selection, $ratio : 1"
check "the selected text, $selected on $selection, is $ratio : 1" at_least "$ratio" 1.5
check "the selection, $selection, does not stand out from the box, ${backgrounds[Edit3]}" at_least "$(ratio_of "$selection" "${backgrounds[Edit3]}")" 1.5
check "the focus frame, $frame, does not stand out from the window" at_least "$(ratio_of "$frame" "$navy")" 1.5

# A missing key file: the error box, which has no colours of its own, takes the scheme's.
click Button1
session_poll 100 error_box "$window" >/dev/null || fail "no error box appeared: $(program_errors)"
sleep 1
# A loaded machine may paint the box later than a second after it is mapped, when its
# pixels are still the black of the bare screen: the colour is read until it is the
# one expected (or, for a dark theme, painted), for ten seconds at most.
box_painted() {
  background=$(error_box_colour "$window")
  if [[ $box_background == dark ]]; then [[ $background != 0,0,0 ]]; else [[ $background == "$box_background" ]]; fi
}
session_poll 100 box_painted || true  # what it shows by then is checked below
echo "$scheme: error box on $background"
if [[ $box_background == dark ]]; then
  check "the error box is not dark: $background" is_dark "$background"
else
  check "the error box is $background, not the scheme's $box_background" test "$background" = "$box_background"
fi
xdotool key Return

if ((failures > 0)); then
  "$testing/screen.py" png "$(pwd)/colour_scheme_$scheme.png"
  fail "$failures checks under $scheme; the screen is in $(pwd)/colour_scheme_$scheme.png"
fi
echo "colour scheme $scheme: 1 passed, 0 failed"
