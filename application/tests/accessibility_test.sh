#!/usr/bin/env bash
# Starts the program on an X server with the accessibility bus running, and checks it
# as a screen reader sees it (accessibility_test.py); "<-- Esci", pressed through the
# bus, ends it with status 0. With a KDE colour scheme from colour_schemes/, the same
# holds under it: under Breeze Dark, the window-text caption "OUT" that OUTPUT paints
# over shows the bottoms of its letters and is still not read.
#   accessibility_test.sh PROGRAM [SCHEME]
set -euo pipefail
program=$(realpath "$1") scheme=${2:-}
here=$(realpath "$(dirname "$0")")
# shellcheck source=../../testing/desktop_session.sh source-path=SCRIPTDIR
source "$here/../../testing/desktop_session.sh"

key=$session_folder/key
for _ in $(seq 10); do printf '\x05\x00\x00\x00'; done >"$key"

[[ -z $scheme ]] || session_give_kde_scheme "$here/colour_schemes/$scheme.kdeglobals"
session_start_x_server
session_start_accessibility_bus
session_start_program "$program"
session_wait_for_window '^ZENTRAVO$' >/dev/null  # the window's number, which the bus does not need
/usr/bin/python3 "$here/accessibility_test.py" "$key" "$session_folder/missing" ||
  fail "as a screen reader sees it; the program said: $(program_errors)"
session_expect_exit "<-- Esci pressed through the bus"
