#!/usr/bin/env bash
# Started where Qt cannot start its platform, the program says in one line on
# standard error which platform could not be started and Qt's reason, and ends with
# status 1, rather than aborting: where there is no display, where the X display
# named has no server, where the platform named has no plugin, and where the Wayland
# compositor is not there.
#   no_display_test.sh PROGRAM
set -uo pipefail
# shellcheck source=../../testing/desktop_session.sh source-path=SCRIPTDIR
source "$(dirname "$0")/../../testing/desktop_session.sh"

# An X display that no server holds.
free_display=99
while [[ -e /tmp/.X11-unix/X$free_display || -e /tmp/.X$free_display-lock ]]; do free_display=$((free_display + 1)); done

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
  elif [[ $(wc -l <<<"$stderr") != 1 ]]; then
    problem="more than one line"
  else
    IFS=';' read -ra patterns <<<"$expected"
    for pattern in "${patterns[@]}"; do
      # shellcheck disable=SC2053  # the pattern is a glob
      [[ $stderr == *$pattern* ]] || problem="no '$pattern'"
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
