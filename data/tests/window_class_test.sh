#!/usr/bin/env bash
# Starts the program on a virtual X display and checks that the class of its window is
# the desktop entry's StartupWMClass: that is how a desktop ties the running window to
# the entry, for its icon and name in a task bar and for the end of launch feedback.
#   window_class_test.sh DESKTOP_ENTRY PROGRAM
set -euo pipefail
desktop=$1 program=$2
# shellcheck source=../../testing/desktop_session.sh source-path=SCRIPTDIR
source "$(dirname "$0")/../../testing/desktop_session.sh"

session_start_x_server
session_start_program "$program"
window=$(session_wait_for_window '^ZENTRAVO$')
# WM_CLASS(STRING) = "instance", "class"
wm_class=$(xprop -id "$window" WM_CLASS)
class=$(sed -n 's/^WM_CLASS(STRING) = "[^"]*", "\([^"]*\)"$/\1/p' <<<"$wm_class")
expected=$(sed -n 's/^StartupWMClass=//p' "$desktop")
if [[ -z $expected || $class != "$expected" ]]; then
  fail "the window has $wm_class; the desktop entry says StartupWMClass=$expected"
fi
echo "window class $class matches the desktop entry"
