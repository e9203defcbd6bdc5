#!/usr/bin/env bash
# Checks the window icon that the program embeds: an XPM picture of 32 x 32 pixels in at
# most 16 colours, one character a pixel, with as many rows and columns as it declares.
#   window_icon_test.sh XPM_FILE
set -euo pipefail
xpm=$1

[[ $(head -n 1 "$xpm") == '/* XPM */' ]] || { echo "FAIL: $xpm is no XPM file"; exit 1; }
# The quoted strings in order: the values line, then the colours, then the pixel rows.
mapfile -t strings < <(sed -n 's/^"\(.*\)",\{0,1\}$/\1/p' "$xpm")
read -r width height colours per_pixel _ <<<"${strings[0]}"
if [[ "$width $height $per_pixel" != "32 32 1" ]] || ((colours > 16)); then
  echo "FAIL: $xpm declares $width x $height pixels, $colours colours, $per_pixel characters a pixel"
  exit 1
fi
rows=("${strings[@]:1+colours}")
if ((${#rows[@]} != height)); then
  echo "FAIL: $xpm has ${#rows[@]} pixel rows, not $height"
  exit 1
fi
for row in "${rows[@]}"; do
  if ((${#row} != width)); then
    echo "FAIL: $xpm has a pixel row of ${#row} pixels, not $width: \"$row\""
    exit 1
  fi
done
echo "window icon: $width x $height pixels, $colours colours"
