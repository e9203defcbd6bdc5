#!/usr/bin/env bash
# Starts the program on an X server with the accessibility bus running, and checks it
# as a screen reader sees it (accessibility_test.py), with what it rings on the X
# server's bell (xkbevd prints each XKB BellNotify); "<-- Esci", pressed through the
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
for _ in $(seq 400); do printf '\x05\x00\x00\x00'; done >"$key"  # as long as the long run

[[ -z $scheme ]] || session_give_kde_scheme "$here/colour_schemes/$scheme.kdeglobals"
session_start_x_server
# The characters that the test types have keys of their own before the program starts:
# xdotool would otherwise map each to a spare key just as it types it, a change that
# the program may hear after the key.
mapfile -t spare_keys < <(xmodmap -pke | awk 'NF == 3 { print $2 }' | tail -n 4)
xmodmap -e "keycode ${spare_keys[0]} = egrave" -e "keycode ${spare_keys[1]} = Cyrillic_zhe" \
  -e "keycode ${spare_keys[2]} = U1F600" -e "keycode ${spare_keys[3]} = dead_caron"
bells=$session_folder/bells
echo 'Bell() printEvent' >"$session_folder/xkbevd.cfg"
session_spawn stdbuf -oL xkbevd -cfg "$session_folder/xkbevd.cfg" >"$bells" 2>&1
# xkbevd rings a bell of its own, named ImAlive, once it hears the bells.
session_poll 100 grep -q ImAlive "$bells" || fail "xkbevd hears no bell: $(cat "$bells")"
session_start_accessibility_bus
session_start_program "$program"
session_wait_for_window '^ZENTRAVO$' >/dev/null  # the window's number, which the bus does not need
/usr/bin/python3 "$here/accessibility_test.py" "$key" "$session_folder/missing" "$bells" ||
  fail "as a screen reader sees it; the program said: $(program_errors)"
session_expect_exit "<-- Esci pressed through the bus"
