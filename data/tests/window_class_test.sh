#!/usr/bin/env bash
# Starts the program on a virtual X display and checks that the class of its window is
# the desktop entry's StartupWMClass: that is how a desktop ties the running window to
# the entry, for its icon and name in a task bar and for the end of launch feedback.
#   window_class_test.sh DESKTOP_ENTRY PROGRAM
set -euo pipefail
if [[ -z ${UNDER_XVFB:-} ]]; then
  UNDER_XVFB=1 exec xvfb-run --auto-servernum --server-args="-screen 0 1024x768x24" "$0" "$@"
fi
desktop=$1 program=$2

"$program" &
pid=$!
trap 'kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true' EXIT

if ! window=$(timeout 30 xdotool search --sync --onlyvisible --name '^ZENTRAVO$' | head -n 1) ||
  [[ -z $window ]]; then
  echo "FAIL: no window captioned ZENTRAVO appeared"
  exit 1
fi
# WM_CLASS(STRING) = "instance", "class"
wm_class=$(xprop -id "$window" WM_CLASS)
class=$(sed -n 's/^WM_CLASS(STRING) = "[^"]*", "\([^"]*\)"$/\1/p' <<<"$wm_class")
expected=$(sed -n 's/^StartupWMClass=//p' "$desktop")
if [[ -z $expected || $class != "$expected" ]]; then
  echo "FAIL: the window has $wm_class; the desktop entry says StartupWMClass=$expected"
  exit 1
fi
echo "window class $class matches the desktop entry"
