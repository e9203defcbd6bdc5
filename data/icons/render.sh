#!/usr/bin/env bash
# Renders the icon drawing zentravo.svg into the committed pictures: the PNG sizes under
# hicolor/ and the 32 x 32 window icon (XPM, at most 16 colours, one-bit transparency).
# Run by hand after changing the drawing; the build uses the committed files and needs
# neither tool. Needs rsvg-convert (librsvg2-bin) and ImageMagick.
set -euo pipefail
cd "$(dirname "$0")"

for size in 32 48 64 128 256; do
  mkdir -p "hicolor/${size}x${size}/apps"
  rsvg-convert -w "$size" -h "$size" zentravo.svg -o "hicolor/${size}x${size}/apps/zentravo.png"
  # Keep no time stamps or other changing text, so that a second run changes no file.
  convert "hicolor/${size}x${size}/apps/zentravo.png" -strip "hicolor/${size}x${size}/apps/zentravo.png"
done

# XPM knows only opaque and transparent pixels: the soft edge of the rounded corners is
# cut at half coverage, and the colours are reduced without dithering to keep flat areas flat.
window_icon=../../application/resources/zentravo.xpm
rsvg-convert -w 32 -h 32 zentravo.svg |
  convert png:- -channel A -threshold 50% +channel +dither -colors 15 xpm:- |
  sed -e 's/^static const char \*_\[\]/static const char *zentravo[]/' \
      -e 's/ c navy"/ c #000080"/' >"$window_icon"
