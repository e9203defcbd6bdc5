#!/usr/bin/env bash
# Starts the built program on a real display, types into it with real key events,
# presses its buttons with the mouse, reads the results through the clipboard, and
# checks that "<-- Esci" ends it with status 0. On x11 the program is a client of a
# bare X server (Xvfb); on wayland it is a client of Weston, which runs in a window of
# an X server that supplies its keyboard and mouse.
#   end_to_end_test.sh PROGRAM x11|wayland
set -euo pipefail
program=$(realpath "$1") platform=$2
testing=$(realpath "$(dirname "$0")/../../testing")
# shellcheck source=../../testing/desktop_session.sh source-path=SCRIPTDIR
source "$testing/desktop_session.sh"
# shellcheck source=main_window.sh source-path=SCRIPTDIR
source "$(dirname "$0")/main_window.sh"

# Ten key values of 5, little-endian.
key=$session_folder/key
for _ in $(seq 10); do printf '\x05\x00\x00\x00'; done >"$key"

session_start_x_server
case $platform in
  x11)
    session_start_program "$program"
    window=$(session_wait_for_window '^ZENTRAVO$')
    # Clicks a point of the window's client area.
    click() { xdotool mousemove --window "$window" "$1" "$2" click 1 sleep 0.2; }
    clipboard() { xclip -o -selection clipboard; }
    # xdotool matches names without regard to case, so the main window matches too.
    error_boxes() { xdotool search --onlyvisible --name '^zentravo$' | grep -vx "$window"; }
    # Without a window manager, the key events go where the pointer is.
    expect_error_box() { true; }
    first_error_box() { box=$(error_boxes | head -n 1); }
    point_at_error_box() {
      local box
      session_poll 100 first_error_box || fail "no error box"
      xdotool mousemove --window "$box" 5 5 sleep 0.2
    }
    error_box_closed() { ! error_boxes >/dev/null; }
    # The box names the main window as the one it belongs to, for a window manager.
    error_box_owned() {
      local owner
      owner=$(xprop -id "$(error_boxes | head -n 1)" WM_TRANSIENT_FOR | awk '/window id/ { print $NF }')
      [[ -n $owner && $((owner)) == "$window" ]] || fail "the error box belongs to '$owner', not to the main window $window"
    }
    # Nothing stands between the pointer and the window: one click on "<-- Esci" ends it.
    esci_clicks=1
    ;;
  wayland)
    session_start_compositor
    # Qt's requests to the compositor, in the program's standard error, show which
    # toplevel the error box is given as its parent.
    WAYLAND_DEBUG=1 session_start_program "$program"
    find_client_area_on_wayland 200 || fail "the window did not appear: $(program_errors)"
    left=$X top=$Y
    click() { xdotool mousemove $((left + $1)) $((top + $2)) sleep 0.1 click 1 sleep 0.2; }
    clipboard() { wl-paste --no-newline; }
    # The compositor gives the new box the keyboard and places it where it likes:
    # Weston puts it above the main window or over its title bar, which Qt draws and
    # turns inactive. Either way the screen above the client area changes, which
    # nothing else the test does can change.
    above_client_area() { "$testing/screen.py" digest 0 0 1024 $((top - 2)); }
    expect_error_box() { before_box=$(above_client_area); }
    error_box_shown() { [[ $(above_client_area) != "$before_box" ]]; }
    point_at_error_box() {
      session_poll 100 error_box_shown || fail "no error box"
      sleep 0.3
    }
    error_box_closed() { true; }         # no way to list windows: the next run shows it
    # The box's toplevel (captioned zentravo) has the main window's (ZENTRAVO) as parent.
    # An object is named xdg_toplevel@ID up to libwayland 1.21 (Debian 12), and
    # xdg_toplevel#ID from 1.22 on (Debian 13). None found is said by the caller, not
    # by set -e ending the test without a word.
    toplevel_captioned() {
      { grep -oE "xdg_toplevel[@#][0-9]+\.set_title\(\"$1\"\)" "$session_folder/program.log" || true; } |
        tail -n 1 | cut -d . -f 1
    }
    error_box_owned() {
      local main box
      main=$(toplevel_captioned ZENTRAVO) box=$(toplevel_captioned zentravo)
      [[ -n $main && -n $box ]] || fail "no toplevels captioned ZENTRAVO and zentravo among Qt's requests"
      grep -qF "$box.set_parent($main)" "$session_folder/program.log" ||
        fail "the error box's $box is not given the main window's $main as parent: $(grep -F "$box." "$session_folder/program.log")"
    }
    # Reading the clipboard lends the keyboard to wl-paste's own surface, and a loaded
    # compositor may still be handing it back when the click on "<-- Esci" comes and
    # drop the click: one that ends nothing is made again, twice at most.
    esci_clicks=3
    ;;
  *) fail "unknown platform $platform" ;;
esac

# The middle of each control.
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
  clipboard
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

# A missing key file shows an error box captioned with the program's title, which
# belongs to the main window and whose Ctrl+C copies caption and text; the window answers again once it is closed. The
# clipboard is read after OK, as reading it on Wayland takes the keyboard away.
edit2 && type_text "abc"
expect_error_box
run C "$session_folder/missing"
point_at_error_box
error_box_owned
xdotool key ctrl+c sleep 0.3 key Return sleep 0.5
box_text=$(clipboard)
grep -qx 'zentravo' <<<"$box_text" || fail "the box is captioned: $box_text"
grep -qx 'File not found\.' <<<"$box_text" || fail "the box says: $box_text"
error_box_closed || fail "the error box stayed open"
run C "$key"
[[ $(output_text) == 'fgh' ]] || fail "after the error box: '$(output_text)'"

# Each click has ten seconds to end the program.
for ((clicked = 1; ; clicked++)); do
  esci
  timeout 10 tail --pid="$program_pid" -f /dev/null && break
  if ((clicked == esci_clicks)); then
    "$testing/screen.py" png "$(pwd)/end_to_end_$platform.png"
    fail "$clicked click(s) on <-- Esci ended nothing; the screen is in $(pwd)/end_to_end_$platform.png: $(program_errors)"
  fi
done
session_expect_exit "<-- Esci"
echo "end-to-end on $platform: 1 passed, 0 failed"
