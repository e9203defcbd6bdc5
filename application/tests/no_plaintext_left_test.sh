#!/usr/bin/env bash
# Once the window no longer needs a plaintext, no run of more than 16 of its characters
# is left in the program's memory: not as 8-bit codes, UTF-16 or UTF-32, nor as the
# input box's undo commands (in their order or reversed), nor as the glyph numbers of
# the window's face. Each pattern of editing, in a program of its own, enters a
# plaintext with real key and mouse events, runs ELABORA, which empties the input box,
# and reads the program's memory (text_copies.py); the last deciphers a plaintext into
# the output box, selects it there, and replaces it by another run. A box emptied
# while its text was selected leaves nothing for another client to paste, and the
# line-deleting keys leave the clipboard as it was. A screen reader's listener, last,
# hears the text go without the program keeping what it told. Only root may read a program that
# keeps its memory private, so the test skips (77) under another user; it skips too a
# program built with a sanitizer, whose shadow memory spans terabytes.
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
  echo "SKIP: only root may read a program that keeps its memory private"
  exit 77
fi
# However it was built: the runtime's entry is named in the program, linked in or not.
if sanitizer=$(grep -aoE -m 1 '__(asan|tsan|msan|hwasan)_init' "$program"); then
  echo "SKIP: the program is built with a sanitizer ($sanitizer), whose shadow memory is not to be read"
  exit 77
fi

# Key values of 1, little-endian: each character enciphers to the next code.
key=$session_folder/key
for _ in $(seq 128); do printf '\x01\x00\x00\x00'; done >"$key"
# Texts found nowhere else in the program, Qt or the system's libraries, as long as
# a short message (a short text's freed copies are soon overwritten by chance), with
# no ligature in the window's face.
typed_plaintext='Kx7-plaintext-Qw3mJ-meet-at-the-north-gate-at-nine-bring-the-second-key-Vd5-and-tell-no-one-Yt2'
deciphered_plaintext='Rb4-deciphered-Hk8pL-the-shipment-leaves-from-pier-four-on-monday-with-crates-Gq6-and-Mw9-Ts1'
enciphered_with_key=$(tr ' -~' '!-~' <<<"$deciphered_plaintext")  # every code one up
# The faces the edit boxes draw in, whose glyph numbers a text layout keeps.
faces=("$(fc-match -f '%{file}' 'DejaVu Sans Condensed:bold')" "$(fc-match -f '%{file}' 'DejaVu Sans Condensed')")

type_into() {
  click "$1"
  xdotool type --delay 15 "$2"
}
run() {  # letter: presses ELABORA after typing it and the key name, and waits for the result shown
  type_into Edit1 "$1"
  type_into Edit4 "$key"
  click Button1
  settled_window_digest >/dev/null
}
triple_click() {
  # shellcheck disable=SC2046  # the two coordinates
  xdotool mousemove $(centre "$1") click --repeat 3 --delay 80 1
}
# The longest run of $1 in each form in the running program, as text_copies.py finds it.
runs_of() {
  "$tests/text_copies.py" "$program_pid" "$1" "${faces[@]}" ||
    fail "the program's memory could not be read"
}
# What another client reads from selection $1 (primary or clipboard); nothing where no
# one owns it.
pasted() { timeout 5 xclip -o -selection "$1" 2>/dev/null || true; }

# Each pattern's steps, from a fresh program to the run that leaves no use for the
# plaintext; each names the plaintext it leaves behind in `plaintext`.
pattern_typed() {
  type_into Edit2 "$typed_plaintext"
  # The search finds the plaintext whole where the window still needs it.
  local found
  found=$(runs_of "$typed_plaintext")
  check "the typed plaintext was not found whole in the input box and its undo history: $found" \
    grep -q "UTF-16 ${#typed_plaintext},.*undo commands ${#typed_plaintext}," <<<"$found"
  run C
}
pattern_select_all_and_retype() {
  type_into Edit2 "$typed_plaintext"
  xdotool key ctrl+a
  xdotool type --delay 15 "$typed_plaintext"
  run C
}
pattern_shift_home() {
  type_into Edit2 "$typed_plaintext"
  xdotool key shift+Home End
  run C
}
pattern_triple_click() {
  type_into Edit2 "$typed_plaintext"
  triple_click Edit2
  # A selection the user makes is there for a middle-click paste while it stands.
  # shellcheck disable=SC2016  # expanded by session_poll's eval
  check "the selected input was not offered to another client" \
    session_poll 50 eval '[[ $(pasted primary) == "$typed_plaintext" ]]'
  run C
  check "the emptied input box still offers its selection to another client" test -z "$(pasted primary)"
}
pattern_ctrl_u() {
  type_into Edit2 "$typed_plaintext"
  xdotool key ctrl+u
  check "Ctrl+U left the line on the clipboard" test -z "$(pasted clipboard)"
  xdotool type --delay 15 "$typed_plaintext"
  run C
}
pattern_ctrl_k() {
  type_into Edit2 "$typed_plaintext"
  xdotool key Home ctrl+k
  check "Ctrl+K left the line on the clipboard" test -z "$(pasted clipboard)"
  xdotool type --delay 15 "$typed_plaintext"
  run C
}
pattern_undo_and_redo() {
  type_into Edit2 "$typed_plaintext"
  xdotool key ctrl+z ctrl+shift+z
  run C
}
pattern_deciphered_selected_and_replaced() {
  plaintext=$deciphered_plaintext
  type_into Edit2 "$enciphered_with_key"
  run D
  local found
  found=$(runs_of "$deciphered_plaintext")
  check "the deciphered plaintext was not found whole in the output box: $found" \
    grep -q "UTF-16 ${#deciphered_plaintext}," <<<"$found"
  triple_click Edit3
  type_into Edit2 abc
  run C
  check "the replaced output box still offers its selection to another client" test -z "$(pasted primary)"
}
# Typed as a screen reader listens, which hears every character typed and, as the run
# empties the box, the text removed. Started before the program, which asks the bus
# for its listeners as it starts.
start_listener() {
  local heard=$session_folder/heard
  session_start_accessibility_bus
  session_spawn /usr/bin/python3 -c '
import pyatspi
pyatspi.Registry.registerEventListener(lambda event: print(event.type, event.any_data, flush=True),
                                       "object:text-changed:insert", "object:text-changed:delete")
print("listening", flush=True)
pyatspi.Registry.start()' >"$heard" 2>&1
  session_poll 100 grep -q listening "$heard" || fail "the listener did not start: $(cat "$heard")"
}
pattern_typed_as_a_listener_hears() {
  local heard=$session_folder/heard start
  pattern_typed
  check "the listener heard no text removed: $(cat "$heard")" grep -q 'text-changed:delete' "$heard"
  # It hears that the text went, not what it was.
  for ((start = 0; start + 17 <= ${#plaintext}; start++)); do
    if grep 'text-changed:delete' "$heard" | grep -qF -- "${plaintext:start:17}"; then
      check "the listener was told the removed text: $(grep 'text-changed:delete' "$heard")" false
      break
    fi
  done
}

session_start_x_server
report=()
for pattern in typed select_all_and_retype shift_home triple_click ctrl_u ctrl_k undo_and_redo \
  deciphered_selected_and_replaced typed_as_a_listener_hears; do
  [[ $pattern != *listener* ]] || start_listener
  session_start_program "$program"
  window=$(session_wait_for_window '^ZENTRAVO$')
  session_window_geometry "$window"
  plaintext=$typed_plaintext
  "pattern_$pattern"
  found=$(runs_of "$plaintext")
  report+=("${pattern//_/ }: $found")
  longest=$(grep -oE '[0-9]+(,|$)' <<<"$found" | tr -d , | sort -n | tail -n 1)
  check "after ${pattern//_/ }, a run of $longest characters of the plaintext is left: $found" test "$longest" -le 16
  session_end_program
done
printf '%s\n' "${report[@]}"
((failures == 0)) || exit 1
