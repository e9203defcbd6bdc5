#!/usr/bin/env bash
# "<-- Esci" ends the program on Wayland every time. Qt's Wayland plugin can hang as it
# closes its connection, its event thread left in a read that nothing finishes; the
# library preloaded here (slow_threads.cpp) holds that thread at each wake and turns
# the rare hang into a common one. The program is started and ended several times
# under it, on Weston; an exit that has not come 10 s after the window went is a hang,
# and the hung program is killed.
#   wayland_exit_test.sh PROGRAM SLOW_THREADS_LIBRARY [EXITS]
set -uo pipefail
program=$(realpath "$1") slow_threads=$(realpath "$2") exits=${3:-8}
here=$(realpath "$(dirname "$0")")
testing=$here/../../testing
# shellcheck source=../../testing/desktop_session.sh source-path=SCRIPTDIR
source "$here/../../testing/desktop_session.sh"
# shellcheck source=main_window.sh source-path=SCRIPTDIR
source "$here/main_window.sh"
# In a sanitized build, the library is preloaded before the sanitizers' runtime, which
# would refuse to start; elsewhere nothing reads the setting.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0

session_start_x_server
session_start_compositor

window_shown() { "$testing/screen.py" edge 0 0 128 200 >/dev/null; }
passed=0 failed=0
for ((run = 1; run <= exits; run++)); do
  LD_PRELOAD=$slow_threads session_start_program "$program"
  find_client_area_on_wayland 200 || fail "run $run: the window did not appear: $(program_errors)"
  # Weston may still be handing the new window the pointer: a click that closes no
  # window is made again, twice at most.
  for _ in 1 2 3; do
    sleep 0.3
    # shellcheck disable=SC2046  # the two coordinates
    xdotool mousemove $(centre Button2) sleep 0.1 click 1
    session_poll 30 eval '! window_shown' && break
  done
  window_shown && fail "run $run: three clicks on <-- Esci did not close the window"
  if timeout 10 tail --pid="$program_pid" -f /dev/null; then
    session_expect_exit "run $run: <-- Esci"
    passed=$((passed + 1))
  else
    echo "FAIL: run $run: the window went, but the program did not end within 10 s" >&2
    session_end_program
    failed=$((failed + 1))
  fi
done
echo "wayland exit: $passed passed, $failed failed"
((failed == 0))
