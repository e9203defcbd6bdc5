#!/usr/bin/env bash
# Started where Qt cannot start its platform, the program ends its standard error,
# after Qt's own warnings, with one line that says which platform could not be started
# and Qt's reason, and ends with status 1, in place of Qt's fatal message and abort: where there is no display, where the X display
# named has no server, where the platform named has no plugin, and where the Wayland
# compositor is not there.
#   no_display_test.sh PROGRAM
set -uo pipefail
# shellcheck source=../../testing/desktop_session.sh source-path=SCRIPTDIR
source "$(dirname "$0")/../../testing/desktop_session.sh"

# An X display that no server holds, none can reach and none will take while the test
# runs. A client of :N tries the abstract socket @/tmp/.X11-unix/XN before the file
# /tmp/.X11-unix/XN, and the abstract one belongs to the network namespace, not to
# /tmp: a root with its own /tmp still reaches the machine's servers through it. The
# display's lock file, made here with this shell's process number, keeps a server
# started meanwhile (one of the tests beside this one, Xvfb -displayfd) off it.
display_lock=
display_reachable() {
  [[ -e /tmp/.X11-unix/X$1 ]] || grep -q " @/tmp/.X11-unix/X$1\$" /proc/net/unix 2>/dev/null
}
for ((free_display = 99; ; free_display++)); do
  display_reachable "$free_display" && continue
  # noclobber: made only if no server or test holds the lock already.
  if (set -o noclobber; printf '%10d\n' "$$" >"/tmp/.X$free_display-lock") 2>/dev/null; then
    display_lock=/tmp/.X$free_display-lock
    # A server that took the display just before its lock was made.
    display_reachable "$free_display" || break
    rm -f "$display_lock"
    display_lock=
  fi
done
trap 'rm -f "$display_lock"; session_end' EXIT

# name | environment | what the line must hold, patterns separated by ";"
cases=(
  "no display||\"xcb\"*could not connect to display"
  "an X display with no server|DISPLAY=:$free_display|\"xcb\"*could not connect to display :$free_display"
  "a platform with no plugin|DISPLAY=:$free_display QT_QPA_PLATFORM=nosuchplatform|\"nosuchplatform\": there is no such platform plugin;the ones there are: *xcb;offscreen"
  "no Wayland compositor|QT_QPA_PLATFORM=wayland|\"wayland\"*wl_display"
)
passed=0 failed=0
for case in "${cases[@]}"; do
  IFS='|' read -r name environment expected <<<"$case"
  # shellcheck disable=SC2086  # the environment is words of NAME=VALUE
  stderr=$(env $environment "$1" </dev/null 2>&1 >/dev/null)
  status=$?
  problem=
  if [[ $status != 1 ]]; then
    problem="exit status $status"
  elif [[ $stderr == *"failed to start because no Qt platform plugin"* ]]; then
    problem="Qt's fatal message"
  elif [[ $(grep -c '^zentravo: ' <<<"$stderr") != 1 || $(tail -n 1 <<<"$stderr") != "zentravo: "* ]]; then
    problem="not one line of the program's, last"
  else
    IFS=';' read -ra patterns <<<"$expected"
    for pattern in "${patterns[@]}"; do
      # shellcheck disable=SC2053  # the pattern is a glob
      [[ $(tail -n 1 <<<"$stderr") == *$pattern* ]] || problem="no '$pattern'"
    done
  fi
  if [[ -n $problem ]]; then
    echo "FAIL: $name: $problem; standard error was: $stderr" >&2
    failed=$((failed + 1))
  else
    passed=$((passed + 1))
  fi
done
echo "no display: $passed passed, $failed failed"
((failed == 0))
