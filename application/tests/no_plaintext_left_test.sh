#!/usr/bin/env bash
# Once the window no longer needs a plaintext, no whole copy of it is left in the
# program's memory. Types a plaintext into the input box with real key events, dumps
# the running program (gdb's gcore) and finds it there; enciphers it, which empties the
# input box, dumps again and finds no whole copy: not as 8-bit codes, UTF-16 or UTF-32,
# nor as the input box's undo commands, one per typed character. Then deciphers a text
# into the output box, finds the plaintext there, replaces the result by another run
# and finds none. Only root may dump a program that keeps its memory private, so the
# test skips (77) under another user.
#   no_plaintext_left_test.sh PROGRAM
set -euo pipefail
program=$(realpath "$1")
tests=$(realpath "$(dirname "$0")")
testing=$(realpath "$tests/../../testing")
# shellcheck source=../../testing/desktop_session.sh source-path=SCRIPTDIR
source "$testing/desktop_session.sh"
# shellcheck source=main_window.sh source-path=SCRIPTDIR
source "$tests/main_window.sh"

if (($(id -u) != 0)); then
  echo "SKIP: only root may dump a program that keeps its memory private"
  exit 77
fi

# Key values of 1, little-endian: each character enciphers to the next code.
key=$session_folder/key
for _ in $(seq 128); do printf '\x01\x00\x00\x00'; done >"$key"
# Texts found nowhere else in the program, Qt or the system's libraries, as long as
# a short message (a short text's freed copies are soon overwritten by chance).
typed_plaintext='Kx7-plaintext-Qw3mJ-meet-at-the-north-gate-at-nine-bring-the-second-key-Vd5-and-tell-no-one-Yt2'
deciphered_plaintext='Rb4-deciphered-Hk8pL-the-shipment-leaves-from-pier-four-on-monday-with-crates-Gq6-and-Mw9-Ts1'
enciphered_with_key=$(tr ' -~' '!-~' <<<"$deciphered_plaintext")  # every code one up

session_start_x_server
session_start_program "$program"
window=$(session_wait_for_window '^ZENTRAVO$')
session_window_geometry "$window"

type_into() {
  click "$1"
  xdotool type --delay 15 "$2"
}
run() {  # letter: presses ELABORA after typing it and the key name
  type_into Edit1 "$1"
  type_into Edit4 "$key"
  click Button1
  sleep 0.5
}
# The copies of $1 in the running program, as text_copies.py counts them.
copies_of() {
  local core=$session_folder/core
  gcore -o "$core" "$program_pid" >"$session_folder/gcore.log" 2>&1 ||
    fail "gcore could not dump the program: $(tail -n 5 "$session_folder/gcore.log")"
  "$tests/text_copies.py" "$core.$program_pid" "$1"
  rm -f "$core.$program_pid"
}
none_left='8-bit 0, UTF-16 0, UTF-32 0, undo commands 0'

# The search finds the plaintext where the window still needs it.
type_into Edit2 "$typed_plaintext"
found=$(copies_of "$typed_plaintext")
[[ $found == *'UTF-16 '[1-9]*'undo commands '[1-9]* ]] ||
  fail "the typed plaintext was not found in the input box and its undo history: $found"
run C
found=$(copies_of "$typed_plaintext")
[[ $found == "$none_left" ]] || fail "after the run that emptied the input box, the typed plaintext is left: $found"

type_into Edit2 "$enciphered_with_key"
run D
found=$(copies_of "$deciphered_plaintext")
[[ $found == *'UTF-16 '[1-9]* ]] || fail "the deciphered plaintext was not found in the output box: $found"
type_into Edit2 "abc"
run C
found=$(copies_of "$deciphered_plaintext")
[[ $found == "$none_left" ]] || fail "after its result was replaced, the deciphered plaintext is left: $found"
echo "no copy left of either plaintext: $found"
