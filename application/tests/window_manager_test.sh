#!/usr/bin/env bash
# Under a window manager that reports its frame: the window opens at its designed
# place with an outer size, frame included, of 649 x 356, and its close box ends the
# program with status 0.
#   window_manager_test.sh PROGRAM
set -euo pipefail
program=$(realpath "$1")
# shellcheck source=../../testing/desktop_session.sh source-path=SCRIPTDIR
source "$(dirname "$0")/../../testing/desktop_session.sh"

session_start_x_server
session_start_window_manager
session_start_program "$program"
window=$(session_wait_for_window '^ZENTRAVO$')

# The frame is known once the window manager has put it round the window.
frame_reported() {
  extents=$(xprop -id "$window" _NET_FRAME_EXTENTS 2>/dev/null | grep -o '[0-9, ]*$' | tr -d ' ') || true
  [[ $extents == *,*,*,* ]]
}
session_poll 50 frame_reported || fail "no frame: the window manager never reported _NET_FRAME_EXTENTS"
IFS=, read -r left right top bottom <<<"$extents"
# The window shrinks its client area by the frame once it learns of it, which a loaded
# machine may do late.
session_wait_for_frame "$window" 649 356 ||
  fail "the window is not framed at 649 x 356: frame ${FRAME:-not reported}, client area ${WIDTH:-?} x ${HEIGHT:-?}"
outer_width=$((WIDTH + left + right)) outer_height=$((HEIGHT + top + bottom))
[[ "$outer_width x $outer_height" == "649 x 356" ]] ||
  fail "outer size $outer_width x $outer_height (client $WIDTH x $HEIGHT, frame $extents)"
[[ "$((X - left)),$((Y - top))" == "235,178" ]] || fail "frame at $((X - left)),$((Y - top))"

# The close box is near the right end of the title bar.
xdotool mousemove $((X + WIDTH - 10)) $((Y - top / 2)) click 1
session_expect_exit "the close box"
echo "window manager: 1 passed, 0 failed"
