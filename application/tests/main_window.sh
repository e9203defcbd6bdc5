# shellcheck shell=bash
# Sourced by the real-window tests that drive the main window with the pointer: where
# its controls are, the texts typed into them, its error box, its picture, and the checks
# that count failures.
# Needs X and Y, the screen place of the window's client area (session_window_geometry),
# and testing, the folder of screen.py.
# shellcheck disable=SC2153  # WIDTH and HEIGHT, like X and Y, are session_window_geometry's
: "${testing:?main_window.sh needs testing, the folder of screen.py}"

# The controls, in the design's pixels of the client area: left, top, width, height.
declare -A main_window_controls=(
  [Edit1]="128 88 41 32" [Edit2]="72 136 497 32" [Edit3]="96 240 489 32" [Edit4]="168 168 153 32"
  [Button1]="8 208 97 33" [Button2]="24 296 89 25"
)
# The inside of a control, within its frame and focus frame, on the screen.
inside() {
  local left top width height
  read -r left top width height <<<"${main_window_controls[$1]}"
  echo "$((X + left + 3)) $((Y + top + 3)) $((width - 6)) $((height - 6))"
}
centre() {
  local left top width height
  read -r left top width height <<<"${main_window_controls[$1]}"
  echo "$((X + left + width / 2)) $((Y + top + height / 2))"
}
click() {
  # shellcheck disable=SC2046  # the two coordinates
  xdotool mousemove $(centre "$1") click 1
}
# On Wayland, where no window can be listed and the compositor chooses the place: sets
# X and Y to the screen place of the client area once the window shows, within $1
# tenths of a second. The client area begins at the top of the leftmost long navy
# column: the labels leave its left edge bare. Fails while the window is not there.
find_client_area_on_wayland() {
  X='' Y=''
  session_poll "$1" client_area_corner
}
# shellcheck disable=SC2317  # run by session_poll, which shellcheck does not follow
client_area_corner() { read -r X Y < <("$testing/screen.py" edge 0 0 128 200); }
park_pointer() { xdotool mousemove "$((X + 620))" "$((Y + 20))"; }  # over the bare window

# The error box in front of the main window $1: its X window, once shown. xdotool
# matches names whatever their case, and the main window is ZENTRAVO.
error_box() {
  xdotool search --onlyvisible --name '^zentravo$' 2>/dev/null | grep -vx "$1" | head -n 1 | grep .
}
# The colour beside the icon of the error box in front of the main window $1, as
# R,G,B. The window manager may still move the box, and the box fit itself again,
# after it is mapped: its place is read anew with each look.
error_box_colour() {
  session_window_geometry "$(error_box "$1")"
  "$testing/screen.py" colours "$((X + 2)),$((Y + HEIGHT / 2))" | tr ' ' ,
}

# The digest of the window's picture, at X, Y, WIDTH and HEIGHT; then the same once the
# picture has settled: the same twice, half a second apart, with the program waiting
# for its next event, within forty seconds. A loaded machine may paint what was typed
# well after it was typed, and an emulated program left without a processor for half
# a second has not painted it yet; once it waits, the X server has what it sent, and
# draws it before it answers a later request.
window_digest() { "$testing/screen.py" digest "$X" "$Y" "$WIDTH" "$HEIGHT"; }
settled_window_digest() {
  local digest previous='' tries
  for ((tries = 80; tries > 0; tries--)); do
    digest=$(window_digest)
    [[ $digest != "$previous" ]] || ! program_waits || break
    previous=$digest
    sleep 0.5
  done
  echo "$digest"
}
# Whether the program's main thread waits, as it does for its next event: its state in
# /proc/PID/stat is neither runnable (R), with work left, nor held up in the kernel
# (D). A program that has ended draws nothing more either.
# shellcheck disable=SC2154  # program_pid is set by desktop_session.sh's session_start_program
program_waits() {
  local stat
  { stat=$(<"/proc/$program_pid/stat"); } 2>/dev/null || return 0
  stat=${stat##*) }
  [[ ${stat%% *} != [RD] ]]
}

# Types a text into every edit box, the output box last, and leaves the focus on
# ELABORA, whose focus frame does not blink as the text cursor does.
type_into_every_box() {
  click Edit1 && xdotool type --delay 10 C
  click Edit2 && xdotool type --delay 10 "Ciao Mondo"
  click Edit4 && xdotool type --delay 10 chiave-mancante
  click Edit3 && xdotool type --delay 10 Hnft%Rtsit
  xdotool key Tab
  park_pointer
}

# The checks of a test that goes on past a failure, to tell every one: counts a
# failure, saying $1, unless the command after it succeeds.
failures=0
check() {
  local message=$1
  shift
  if ! "$@"; then
    echo "FAIL: $message"
    failures=$((failures + 1))
  fi
}
# Whether $1 is a number of at least $2. In awk, which starts in a moment, where a
# python3 on PATH may be a version manager's wrapper that takes seconds.
at_least() { awk -v number="$1" -v least="$2" 'BEGIN { exit !(number ~ /^[0-9]+(\.[0-9]+)?$/ && number + 0 >= least) }'; }

# The contrast of each control named with its text's background, read from one picture
# of the screen, so that all show the same moment: sets contrasts[CONTROL] to "RATIO
# BACKGROUND TEXT" (testing/screen.py).
declare -A contrasts
# shellcheck disable=SC2034  # for the test that sources this
read_contrasts() {
  local control rectangle rectangles=() lines i=0
  for control; do
    read -ra rectangle <<<"$(inside "$control")"
    rectangles+=("${rectangle[@]}")
  done
  mapfile -t lines < <("$testing/screen.py" contrast "${rectangles[@]}")
  contrasts=()
  for control; do
    contrasts[$control]=${lines[i++]:-}
  done
}
