#!/usr/bin/env bash
# Started where there is no display, the program says so in one line on standard
# error and ends with status 1, rather than aborting.
#   no_display_test.sh PROGRAM
set -uo pipefail
# shellcheck source=../../testing/desktop_session.sh source-path=SCRIPTDIR
source "$(dirname "$0")/../../testing/desktop_session.sh"
stderr=$("$1" </dev/null 2>&1 >/dev/null)
status=$?
[[ $status == 1 ]] || fail "exit status $status, standard error: $stderr"
[[ $(wc -l <<<"$stderr") == 1 && $stderr == *display* ]] || fail "standard error was: $stderr"
echo "no display: 1 passed, 0 failed"
