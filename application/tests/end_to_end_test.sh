#!/usr/bin/env bash
# Starts the built program in a real X server (Xvfb), types into it with real key
# events, presses its buttons with the mouse, reads the results through the
# clipboard, and checks that "<-- Esci" ends it with status 0.
#   end_to_end_test.sh PROGRAM
set -euo pipefail
program=$(realpath "$1")

if [[ -z ${ZENTRAVO_IN_XVFB:-} ]]; then
  exec env ZENTRAVO_IN_XVFB=1 xvfb-run --auto-servernum --server-args="-screen 0 1024x768x24" "$0" "$@"
fi
unset QT_QPA_PLATFORM

scratch=$(mktemp -d /tmp/zentravo-e2e-XXXXXX)
program_pid=
cleanup() {
  [[ -n $program_pid ]] && kill "$program_pid" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  exit 1
}

# Ten key values of 5, little-endian.
key=$scratch/key
for _ in $(seq 10); do printf '\x05\x00\x00\x00'; done >"$key"

"$program" </dev/null 2>"$scratch/stderr" &
program_pid=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^ZENTRAVO$' | head -1) ||
  fail "the window did not appear: $(cat "$scratch/stderr")"

# Clicks the middle of a control, at its position in the window's client area.
click() { xdotool mousemove --window "$window" "$1" "$2" click 1 sleep 0.2; }
edit1() { click 148 104; }
edit2() { click 320 152; }
edit3() { click 340 256; }
edit4() { click 244 184; }
elabora() { click 56 224; }
esci() { click 68 308; }
type_text() { xdotool type --delay 15 "$1"; }

# Copies the output box's whole text and prints it.
output_text() {
  edit3
  xdotool key ctrl+a ctrl+c sleep 0.3
  xclip -o -selection clipboard
}

run() {  # letter, key name: presses ELABORA after typing them
  edit1 && type_text "$1"
  edit4 && type_text "$2"
  elabora
}

edit2 && type_text "Ciao Mondo"
run c "$key"
[[ $(output_text) == 'Hnft%Rtsit' ]] || fail "enciphered: '$(output_text)'"

# The enciphered text, pasted into the input box, deciphers.
edit2 && xdotool key ctrl+v sleep 0.2
run D "$key"
[[ $(output_text) == 'Ciao Mondo' ]] || fail "deciphered: '$(output_text)'"

# A missing key file shows an error box captioned with the program's title; the
# window answers again once it is closed.
edit2 && type_text "abc"
run C "$scratch/missing"
# xdotool matches names without regard to case, so the main window matches too.
error_boxes() { xdotool search --onlyvisible --name '^zentravo$' | grep -vx "$window"; }
for _ in $(seq 50); do box=$(error_boxes | head -1) && break; sleep 0.2; done
[[ -n $box ]] || fail "no error box"
xdotool mousemove --window "$box" 5 5 sleep 0.2 key ctrl+c sleep 0.3
xclip -o -selection clipboard | grep -qx 'File not found\.' || fail "the box says: $(xclip -o -selection clipboard)"
xdotool key Return sleep 0.5
error_boxes >/dev/null && fail "the error box stayed open"
run C "$key"
[[ $(output_text) == 'fgh' ]] || fail "after the error box: '$(output_text)'"

esci
status=0
timeout 10 tail --pid="$program_pid" -f /dev/null || fail "<-- Esci did not end the program"
wait "$program_pid" || status=$?
program_pid=
[[ $status == 0 ]] || fail "exit status $status"
echo "end-to-end: 1 passed, 0 failed"
