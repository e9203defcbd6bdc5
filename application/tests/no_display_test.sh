#!/usr/bin/env bash
# Started where there is no display, the program says so in one line on standard
# error and ends with status 1, rather than aborting.
#   no_display_test.sh PROGRAM
set -uo pipefail
stderr=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$1" </dev/null 2>&1 >/dev/null)
status=$?
if [[ $status != 1 ]]; then
  echo "FAIL: exit status $status, standard error: $stderr"
  exit 1
fi
if [[ $(wc -l <<<"$stderr") != 1 || $stderr != *display* ]]; then
  echo "FAIL: standard error was: $stderr"
  exit 1
fi
echo "no display: 1 passed, 0 failed"
