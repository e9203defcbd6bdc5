#!/usr/bin/env bash
# On an X server whose resources say Xft.dpi DPI, as a desktop set to 1.5 x or 2 x
# says it: Qt scales the whole window by DPI / 96, screen position included, and
# draws it at that density. Checks the window's place and size and, in a picture of
# the screen, every control at its scaled place, and that the text is drawn at the
# density rather than drawn small and enlarged.
#   high_density_test.sh PROGRAM DPI
set -euo pipefail
program=$(realpath "$1") dpi=$2
testing=$(realpath "$(dirname "$0")/../../testing")
# shellcheck source=../../testing/desktop_session.sh source-path=SCRIPTDIR
source "$testing/desktop_session.sh"

session_start_x_server -screen 0 2048x1536x24
echo "Xft.dpi: $dpi" | xrdb -merge  # kept after xrdb leaves: the server never resets
session_start_program "$program"
window=$(session_wait_for_window '^ZENTRAVO$')

scaled() { echo $(((2 * $1 * dpi / 96 + 1) / 2)); }  # rounded to the nearest pixel
near() { (($1 - $2 <= 1 && $2 - $1 <= 1)); }
session_window_geometry "$window"
# With no window manager there is no frame: the window is its outer size.
{ near "$X" "$(scaled 235)" && near "$Y" "$(scaled 178)"; } || fail "the window is at $X,$Y"
{ near "$WIDTH" "$(scaled 649)" && near "$HEIGHT" "$(scaled 356)"; } || fail "the window is $WIDTH x $HEIGHT"

# A point inside each control, in the design's pixels, and the colour it shows there:
# a label's own colour just inside its top left corner, an edit box's white near its
# right end, a button's light face above its caption.
controls=(
  "Label1 25 97 0,255,0"
  "Label2 9 137 0,255,0"
  "Label4 17 241 0,0,128"  # navy on navy
  "Label7 153 1 255,255,0"
  "Label8 97 33 255,255,0"
  "Label3 89 57 0,255,0"
  "Label5 9 177 0,255,0"
  "Label9 9 249 0,255,0"   # over Label6
  "Edit1 165 104 255,255,255"
  "Edit2 565 152 255,255,255"
  "Edit3 581 256 255,255,255"
  "Edit4 317 184 255,255,255"
  "Button2 68 299 light"
  "Button1 56 211 light"
)
points=()
for control in "${controls[@]}"; do
  read -r _ left top _ <<<"$control"
  points+=("$((X + $(scaled "$left"))),$((Y + $(scaled "$top")))")
done
# The caption of Label3, "Per cifrare C, per decifrare D": enlarged from a picture at
# 96 pixels per inch, it would be made of 2 x 2 blocks. It is read from the same
# picture as the points.
queries=(colours "${points[@]}")
((dpi != 192)) || queries+=(doubled "$((X + $(scaled 88)))" "$((Y + $(scaled 56)))" "$(scaled 260)" "$(scaled 22)")
sleep 0.5  # painted
mapfile -t answers < <("$testing/screen.py" "${queries[@]}")
failures=0
for i in "${!controls[@]}"; do
  read -r name _ _ expected <<<"${controls[i]}"
  read -r red green blue <<<"${answers[i]:-}"
  if [[ $expected == light ]]; then
    ((red >= 200 && green >= 200 && blue >= 200)) && continue
  elif [[ $expected == "$red,$green,$blue" ]]; then
    continue
  fi
  echo "FAIL: $name at ${points[i]} is $red,$green,$blue, not $expected" >&2
  failures=$((failures + 1))
done

if ((dpi == 192)) && [[ ${answers[${#controls[@]}]:-} != no ]]; then
  echo "FAIL: the text is drawn at 96 pixels per inch and enlarged" >&2
  failures=$((failures + 1))
fi
if ((failures > 0)); then
  "$testing/screen.py" png "$PWD/high_density_$dpi.png"
  fail "$failures controls out of place; the screen is in $PWD/high_density_$dpi.png"
fi
echo "high density at $dpi dpi: 1 passed, 0 failed"
