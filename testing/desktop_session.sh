# shellcheck shell=bash
# Sourced by the scripts that start the real program outside the test suite (the
# benchmarks, the screen-reader trial): a desktop session of their own, as the
# real-window tests' fixtures give them (application/tests/real_window/desktop.py).
# Sourcing it clears every exported variable but PATH and the sanitizers' options, so
# that nothing the caller's shell exports (a Wayland display, a platform, a scale, a
# bus, a home) reaches the program, and gives the script a fresh home and a private
# runtime folder. The functions then start what the script asks for: an X server, a
# window manager, the accessibility bus, the program itself. Everything started is
# ended, newest first, when the script exits.

session_keep=(PATH ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS)
while read -r name; do
  [[ " ${session_keep[*]} " == *" $name "* ]] || unset "$name" 2>/dev/null || true
done < <(compgen -e)

session_folder=$(mktemp -d /tmp/zentravo-session-XXXXXX)
export HOME=$session_folder/home
export XDG_RUNTIME_DIR=$session_folder/runtime
export LC_ALL=C.UTF-8
# No session bus until a test starts one: where none is named, a D-Bus client would
# start one of its own for the X display, which would outlive the test.
export DBUS_SESSION_BUS_ADDRESS=unix:path=$session_folder/no-session-bus
mkdir -p "$HOME"
mkdir -m 0700 "$XDG_RUNTIME_DIR"

session_pids=()  # the process groups started, oldest first
program_pid=

# Whether the process group $1 is still this session's. Once a group's first process
# has ended and the group is empty, its number may be given to a process of another
# test, which may head a group of its own: a number whose process lives but is not
# this shell's child is that other's. While the group has members, its number is
# given to no other process.
session_holds() {
  local stat
  { stat=$(<"/proc/$1/stat"); } 2>/dev/null || return 0
  stat=${stat##*) }  # the fields after the command's name, which may hold spaces
  [[ ${stat#* } == "$$ "* ]]
}

# Ends each process group, newest first: asked to end, then killed if it has not gone
# within the grace period, so that a hung program cannot hang the test.
session_grace_seconds=5
session_end() {
  local pid tries
  # Run once, to the end: a second Ctrl+C or SIGTERM, or a failed write to an output
  # that has gone (under set -e), would end the shell midway.
  trap '' INT TERM HUP
  set +e
  for pid in $(printf '%s\n' "${session_pids[@]}" | tac); do
    session_holds "$pid" || continue
    kill -- "-$pid" 2>/dev/null || true
    for ((tries = session_grace_seconds * 10; tries > 0; tries--)); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
      echo "$(basename "$0"): process $pid did not end within ${session_grace_seconds} s; killed" >&2
    fi
    kill -KILL -- "-$pid" 2>/dev/null || true  # what is left of its group, too
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$session_folder"
  return 0
}
trap session_end EXIT
# A test ended by a signal still ends what it started when ctest, which reads its
# output, has gone first: the shell's notice of a child ended by the same signal, written
# to that closed pipe, would end the shell before its cleanup. Caught rather than
# ignored, so that the programs it starts still end at a closed pipe.
trap : PIPE

# To standard error, so that a failure inside $(...) still shows its words.
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Runs a command in the background as a process group of its own, so that ending the
# session also ends what it starts (the bus launcher's own bus, the compositor's shell).
session_spawn() {
  setsid "$@" &
  session_pids+=($!)
}

# Waits up to $1 tenths of a second for the command after it to succeed.
session_poll() {
  local tries=$1
  shift
  for ((; tries > 0; tries--)); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

# A virtual X server on a free display, by default with one screen of 1280 x 1024;
# Xvfb arguments may follow. It never resets, as a desktop's server does not while the
# desktop runs: left to itself, it resets whenever its last client leaves, such as
# one look of a poll with xdotool, and that closes every connection still being made,
# the window manager's or a starting program's.
# shellcheck disable=SC2120  # most callers pass no arguments, and take the default screen
session_start_x_server() {
  local ready=$session_folder/display screen=(-screen 0 1280x1024x24)
  [[ " $* " != *" -screen "* ]] || screen=()
  session_spawn Xvfb -displayfd 3 -nolisten tcp -noreset "${screen[@]}" "$@" 3>"$ready" 2>"$session_folder/xvfb.log"
  session_poll 100 test -s "$ready" || fail "Xvfb did not start: $(cat "$session_folder/xvfb.log")"
  DISPLAY=:$(<"$ready")
  export DISPLAY
  export QT_QPA_PLATFORM=xcb
}

# A window manager that draws frames and reports them (_NET_FRAME_EXTENTS), with
# openbox's own defaults: a configuration that sets nothing. (Without one it reads the
# machine's rc.xml; given an empty file, it reads that and shows a "Syntax Error" window
# too.) It is ready once it runs its start-up command, after loading its theme: the
# map request of a window shown between its announcing itself and then is read while
# the theme loads and not handled until some other event wakes openbox.
session_start_window_manager() {
  local config=$session_folder/openbox.xml ready=$session_folder/openbox-ready
  printf '<?xml version="1.0"?>\n<openbox_config xmlns="http://openbox.org/3.4/rc"/>\n' >"$config"
  session_spawn openbox --config-file "$config" --startup "touch '$ready'" \
    >"$session_folder/openbox.log" 2>&1
  session_poll 100 test -e "$ready" || fail "openbox did not start: $(cat "$session_folder/openbox.log")"
}

# A session bus and the accessibility bus on it, as a screen reader finds them.
session_start_accessibility_bus() {
  local address=$session_folder/bus-address
  session_spawn dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$address" 2>"$session_folder/bus.log"
  session_poll 100 test -s "$address" || fail "no session bus: $(cat "$session_folder/bus.log")"
  DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$address")
  export DBUS_SESSION_BUS_ADDRESS
  session_spawn /usr/libexec/at-spi-bus-launcher --launch-immediately >>"$session_folder/bus.log" 2>&1
  # Asks whether the launcher holds its name, which does not start a second one.
  session_poll 100 eval 'dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null | grep -q "boolean true"' ||
    fail "no accessibility bus: $(cat "$session_folder/bus.log")"
  export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
}

# Starts the program, with no standard input, on whatever the session started;
# sets program_pid. Its standard error is kept for failure messages.
session_start_program() {
  session_spawn "$1" </dev/null 2>"$session_folder/program.log"
  program_pid=$!
}

program_errors() { cat "$session_folder/program.log"; }

# The X window captioned $1 (a pattern), once the program has shown it, within $2
# seconds (20 unless told). xdotool's search ends with an X error when a window goes
# while it looks, as windows do while Qt starts: it is asked again, not left to wait.
session_wait_for_window() {
  local seconds=${2:-20} window tries
  for ((tries = seconds * 10; tries > 0; tries--)); do
    window=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1) || true
    [[ -z $window ]] || { echo "$window"; return 0; }
    sleep 0.1
  done
  fail "no window captioned $1 appeared within $seconds s: $(program_errors)"
}

# Sets X, Y, WIDTH and HEIGHT to the screen place and the size of X window $1, its
# frame left out.
# shellcheck disable=SC2034  # for the test that sources this
session_window_geometry() {
  local info
  info=$(xwininfo -id "$1")
  X=$(awk '/Absolute upper-left X/ { print $NF }' <<<"$info")
  Y=$(awk '/Absolute upper-left Y/ { print $NF }' <<<"$info")
  WIDTH=$(awk '/^ *Width:/ { print $NF }' <<<"$info")
  HEIGHT=$(awk '/^ *Height:/ { print $NF }' <<<"$info")
}

# Fails unless the program ends within ten seconds with status 0; $1 says what ended it.
session_expect_exit() {
  local status=0
  timeout 10 tail --pid="$program_pid" -f /dev/null || fail "$1 did not end the program"
  wait "$program_pid" || status=$?
  session_forget_program
  [[ $status == 0 ]] || fail "$1 ended the program with status $status: $(program_errors)"
}

# Ends the program, with its process group, before the session ends.
session_end_program() {
  kill -- "-$program_pid"
  wait "$program_pid" 2>/dev/null || true
  session_forget_program
}

# The program has ended and been reaped: its number is no longer the session's.
session_forget_program() {
  local i
  for i in "${!session_pids[@]}"; do
    [[ ${session_pids[i]} != "$program_pid" ]] || unset 'session_pids[i]'
  done
}
