#!/usr/bin/env bash
# The start-up in instructions: how many the program runs, under callgrind, from exec
# until its window is mapped and "<-- Esci" has ended it, beside the floor, a plain Qt
# program that shows the same pixels (same_pixels_window.cpp). The floor's count is
# Qt's part, which both pay; what the program runs beyond it is its own start-up: the
# class library, the stored description, the handlers. That difference is held to a
# budget. An instruction count repeats from run to run to within a fraction of a per
# cent where times on a shared machine vary by tens, so this is the figure that a goal
# can hold to.
#
#   benchmarks/window/instructions.sh BUILD_FOLDER
#
# BUILD_FOLDER holds the built program and floor (benchmarks/run.sh builds them). Each
# runs in turn, twice, in one desktop session of its own on an X server with no window
# manager; the smaller count of each is kept, as whatever else a run does (the server
# answering late, a timer that fires once more) only adds. Before counting, the two
# windows' pixels are compared, so that the floor cannot drift from the window. Prints
# both counts and the program's own part, and fails if that is over the budget.
set -euo pipefail

build=${1:?usage: benchmarks/window/instructions.sh BUILD_FOLDER}
# The program's own start-up, in instructions beyond the floor's, may take at most
# this many. It takes about 2 million on Debian 12 and 13, and one needless step of it
# more than 1 million (the form description read a second time: 2.3 million), so the
# budget lies between today's cost and today's with one such step: about a million
# from each, where the difference moves by up to 0.2 million from run to run.
# benchmarks/README.md has the counts of each release.
budget=3000000
program=$(realpath "$build/zentravo")
floor=$(realpath "$build/benchmarks/window/zentravo_same_pixels_window")
command -v valgrind >/dev/null || { echo "instructions.sh: valgrind is missing: scripts/install-packages.sh test" >&2; exit 1; }
testing=$(realpath "$(dirname "$0")/../../testing")

# shellcheck source=../../testing/desktop_session.sh source-path=SCRIPTDIR
source "$testing/desktop_session.sh"
session_start_x_server

# Shows $1's window and sets digest to its picture once it is painted: once it differs
# from the bare screen and has stayed the same for half a second, or, with a second
# argument, once it is that picture (the program's, for the floor), within ten seconds.
# On a loaded machine a window may be painted well after it is mapped.
picture() {
  local window bare previous='' tries
  xdotool mousemove 0 0  # outside the window, which then maps with nothing hovered
  bare=$("$testing/screen.py" digest 235 178 649 356)  # where the window opens
  session_start_program "$1"
  window=$(session_wait_for_window '^ZENTRAVO$')
  session_window_geometry "$window"
  for ((tries = 20; tries > 0; tries--)); do
    sleep 0.5
    digest=$("$testing/screen.py" digest "$X" "$Y" "$WIDTH" "$HEIGHT")
    if [[ -n ${2:-} ]]; then
      [[ $digest != "$2" ]] || break
    elif [[ $digest != "$bare" && $digest == "$previous" ]]; then
      break
    fi
    previous=$digest
  done
  xdotool mousemove --window "$window" 68 308 click 1  # "<-- Esci"
  session_expect_exit "<-- Esci in $(basename "$1")"
}
picture "$program"
program_digest=$digest
picture "$floor" "$program_digest"
[[ $digest == "$program_digest" ]] ||
  fail "the floor's window does not show the same pixels as the program's: benchmarks/window/same_pixels_window.cpp has drifted"

# One run of $2 under callgrind; keeps its count of instructions as counts[$1] if it is
# the smaller. Valgrind starts a program tens of times slower than it runs.
declare -A counts=([program]='' [floor]='') runs=([program]='' [floor]='')
count() {
  local out=$session_folder/callgrind.out window instructions
  rm -f "$out"
  xdotool mousemove 0 0
  session_spawn valgrind --tool=callgrind --callgrind-out-file="$out" "$2" </dev/null 2>"$session_folder/program.log"
  program_pid=$!
  window=$(session_wait_for_window '^ZENTRAVO$' 120)
  xdotool mousemove --window "$window" 68 308 click 1  # "<-- Esci", as soon as it is mapped
  timeout 120 tail --pid="$program_pid" -f /dev/null || true  # and writes what it counted
  session_expect_exit "<-- Esci in $(basename "$2") under callgrind"
  instructions=$(sed -n 's/^summary: //p' "$out")
  [[ -n $instructions ]] || fail "callgrind counted nothing for $(basename "$2")"
  runs[$1]+=" $instructions"
  [[ -n ${counts[$1]} ]] && ((counts[$1] <= instructions)) || counts[$1]=$instructions
}
count program "$program"
count floor "$floor"
count floor "$floor"
count program "$program"

echo "instructions of each run: zentravo${runs[program]}, floor${runs[floor]}"
awk -v ours="${counts[program]}" -v floor="${counts[floor]}" -v budget="$budget" 'BEGIN {
  own = ours - floor
  printf "start-up in instructions, exec to mapped to closed by <-- Esci (callgrind, the smaller of 2 runs):\n"
  printf "  zentravo %.2f million, same-pixels floor %.2f million: the program'"'"'s own %.2f million (budget: at most %.1f million)\n",
    ours / 1e6, floor / 1e6, own / 1e6, budget / 1e6
  if (own > budget) {
    printf "FAIL: the start-up takes %.2f million instructions beyond those of a plain Qt program that shows the same window, over the budget of %.1f million\n",
      own / 1e6, budget / 1e6
    exit 1
  }
}'
