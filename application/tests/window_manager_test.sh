#!/usr/bin/env bash
# Under a window manager that reports its frame: the window opens at its designed
# place with an outer size, frame included, of 649 x 356, and its close box ends the
# program with status 0.
#   window_manager_test.sh PROGRAM
set -euo pipefail
program=$(realpath "$1")

if [[ -z ${ZENTRAVO_IN_XVFB:-} ]]; then
  exec env ZENTRAVO_IN_XVFB=1 xvfb-run --auto-servernum --server-args="-screen 0 1024x768x24" "$0" "$@"
fi
unset QT_QPA_PLATFORM

program_pid= wm_pid=
cleanup() {
  [[ -n $program_pid ]] && kill "$program_pid" 2>/dev/null
  [[ -n $wm_pid ]] && kill "$wm_pid" 2>/dev/null
  true
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}

openbox --config-file /dev/null >/dev/null 2>&1 &
wm_pid=$!
for _ in $(seq 50); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break; sleep 0.1; done

"$program" </dev/null &
program_pid=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^ZENTRAVO$' | head -1) || fail "no window"

# The frame is known once the window manager has put it round the window.
for _ in $(seq 50); do
  extents=$(xprop -id "$window" _NET_FRAME_EXTENTS 2>/dev/null | grep -o '[0-9, ]*$' | tr -d ' ') || true
  [[ $extents == *,*,*,* ]] && break
  sleep 0.1
done
IFS=, read -r left right top bottom <<<"$extents"
sleep 0.5  # the window shrinks its client area by the frame once it learns of it
info=$(xwininfo -id "$window")
X=$(awk '/Absolute upper-left X/ { print $NF }' <<<"$info")
Y=$(awk '/Absolute upper-left Y/ { print $NF }' <<<"$info")
WIDTH=$(awk '/^ *Width:/ { print $NF }' <<<"$info")
HEIGHT=$(awk '/^ *Height:/ { print $NF }' <<<"$info")
outer_width=$((WIDTH + left + right)) outer_height=$((HEIGHT + top + bottom))
[[ "$outer_width x $outer_height" == "649 x 356" ]] ||
  fail "outer size $outer_width x $outer_height (client $WIDTH x $HEIGHT, frame $extents)"
[[ "$((X - left)),$((Y - top))" == "235,178" ]] || fail "frame at $((X - left)),$((Y - top))"

# The close box is near the right end of the title bar.
xdotool mousemove $((X + WIDTH - 10)) $((Y - top / 2)) click 1
timeout 10 tail --pid="$program_pid" -f /dev/null || fail "the close box did not end the program"
status=0
wait "$program_pid" || status=$?
program_pid=
[[ $status == 0 ]] || fail "exit status $status"
echo "window manager: 1 passed, 0 failed"
