#!/usr/bin/env bash
# Tries the program with Orca, as a new user would, on a desktop of its own (Xvfb and
# openbox, the accessibility bus): Orca speaks through speech-dispatcher, whose one
# module appends each text it is handed to a file instead of sounding it, with Orca's
# echo by character on and its key echo off. Keys go about 2.5 s apart, as Orca drops a
# focus announcement that a newer one replaces. The steps: once round the window by Tab,
# characters typed into the input box that have a code and some that have none, the
# choice and the key file's name filled in, then ELABORA pressed by Space twice, the
# focus staying on it: the first run's result and the second's, of the emptied boxes.
# Prints the Orca and Debian it ran, then, after a line "== KEYS" for each step, what
# the synthesizer was handed; keeps Orca's debug log in the folder it names last.
# Slow (about two minutes) and not part of the test command.
#
# Orca runs in a PID namespace of the trial's, which ends with it, and takes over no
# other: it sees, and so can end, no process outside. (Started with --replace, Orca's
# start-up kills every process named orca of its user, also those of other sessions,
# such as a developer's own screen reader.) Orca processes that run on the machine
# before the trial must still run after it, or the trial fails.
#
# --in-debian 12|13 runs the trial here and, at the same time, in a bare root of that
# release that mmdebstrap makes (as scripts/test-in-debian.sh makes its roots, with the
# same cache of packages), where it installs the orca group, builds the program and
# tries it with that release's Orca; then prints both step by step, side by side. The
# root's run is in PID and mount namespaces of the trial's, which end with it.
#   scripts/orca-trial.sh [PROGRAM]           (build/zentravo unless told)
#   scripts/orca-trial.sh --in-debian 12|13   (here with build/zentravo)
set -euo pipefail
self=$(realpath "$0")
source=$(realpath "$(dirname "$self")/..")
cd "$source"

# --- The trial, on this machine or in a root. ---

trial() {
  local program
  program=$(realpath "${1:-build/zentravo}")
  scripts/install-packages.sh orca >&2
  local out
  out=$(mktemp -d /tmp/zentravo-orca-XXXXXX)
  local others
  others=$(pgrep -x orca | paste -sd' ') || true
  # shellcheck source=../testing/desktop_session.sh source-path=SCRIPTDIR
  source testing/desktop_session.sh
  local spoken=$out/spoken key=$out/key
  : >"$spoken"
  for _ in $(seq 20); do printf '\x05\x00\x00\x00'; done >"$key"

  session_start_x_server
  # The characters typed have keys of their own, which xdotool would otherwise map as
  # it types them.
  local spare_keys
  mapfile -t spare_keys < <(xmodmap -pke | awk 'NF == 3 { print $2 }' | tail -n 3)
  xmodmap -e "keycode ${spare_keys[0]} = Cyrillic_zhe" -e "keycode ${spare_keys[1]} = U1F600" \
    -e "keycode ${spare_keys[2]} = dead_caron"
  # Orca follows the active window, which only a window manager makes active.
  session_start_window_manager
  session_start_accessibility_bus

  # Without a sound device speech-dispatcher gives up, and Orca would start another
  # with a real voice: a null device, and no starting on demand.
  printf 'pcm.!default { type null }\n' >"$HOME/.asoundrc"
  local config=$session_folder/speech-dispatcher
  cp -r /etc/speech-dispatcher "$config"
  cat >>"$config/speechd.conf" <<CONF
AddModule "file" "sd_generic" "file.conf"
DefaultModule file
DefaultLanguage "en"
AudioOutputMethod "alsa"
DisableAutoSpawn
CONF
  cat >"$config/modules/file.conf" <<CONF
GenericExecuteSynth "printf '%s\\\\n' \'\$DATA\' >> $spoken"
AddVoice "en" "MALE1" "file"
DefaultVoice "file"
GenericLanguage "en" "english" "utf-8"
CONF
  session_spawn speech-dispatcher --run-single --timeout 0 --config-dir "$config" --log-dir "$out" \
    >"$out/speech-dispatcher.out" 2>&1
  session_poll 100 test -S "$XDG_RUNTIME_DIR/speech-dispatcher/speechd.sock" ||
    fail "speech-dispatcher did not start: $(cat "$out/speech-dispatcher.out")"

  mkdir -p "$HOME/.local/share/orca"
  cat >"$HOME/.local/share/orca/user-settings.conf" <<'CONF'
{
  "general": {"enableKeyEcho": false, "enableEchoByCharacter": true},
  "profiles": {"default": {"profile": ["Default", "default"], "enableKeyEcho": false,
                           "enableEchoByCharacter": true}},
  "pronunciations": {},
  "keybindings": {}
}
CONF
  # A user namespace too where the trial is not root, which a PID namespace needs;
  # the user stays who it is, so that the buses know it. Orca writes its debug log as it
  # ends; it does not end at once when asked to, and the session's end kills it after a
  # few seconds.
  # In a chroot, whose root is no mount point, the root's propagation cannot be made
  # private: there the namespace of Orca's /proc keeps the propagation it has.
  local own_user=() propagation=private
  ((EUID == 0)) || own_user=(--map-current-user)
  unshare "${own_user[@]}" --mount --propagation private true 2>/dev/null || propagation=unchanged
  session_spawn unshare "${own_user[@]}" --pid --fork --kill-child --mount-proc --propagation "$propagation" \
    orca --debug-file="$out/orca-debug.txt" >"$out/orca.out" 2>&1
  session_poll 300 grep -qi "screen reader on" "$spoken" || fail "Orca said nothing: $(cat "$out/orca.out")"

  step() {
    echo "== $*" >>"$spoken"
    [[ $1 == start ]] || xdotool key "$@"
    sleep 2.5
  }
  # Orca's echo of a text typed at once may trail the typing by seconds.
  type_step() {
    echo "== type $1" >>"$spoken"
    xdotool type --delay 100 "$1"
    sleep 5
  }
  echo "Orca $(orca --version | grep -o "[0-9][0-9.]*" | head -n 1) on Debian $(cat /etc/debian_version)"
  session_start_program "$program"
  session_wait_for_window '^ZENTRAVO$' >/dev/null
  step start
  local keys
  for _ in 1 2 3 4 5 6 7; do step Tab; done  # once round, and on to the input box
  for keys in a Cyrillic_zhe U1F600 b "dead_caron c" "dead_caron s"; do
    # shellcheck disable=SC2086  # a dead key and the key after it
    step $keys
  done
  step shift+Tab  # back to the choice box
  type_step c
  for _ in 1 2 3 4 5; do step Tab; done  # past ELABORA and Esci, to the key file's name
  type_step "$key"
  step shift+Tab
  step shift+Tab  # ELABORA
  step space      # the input box's text, enciphered
  step space      # the boxes it emptied: no result
  session_end_program
  sed 's/^/  /; s/^  ==/==/' "$spoken"
  local pid
  for pid in $others; do
    # By /proc, which also shows another user's process, which kill -0 may not reach.
    [[ -e /proc/$pid ]] || fail "the Orca that ran before the trial ($pid) no longer runs"
  done
  [[ -z $others ]] || echo "The Orca processes that ran before the trial still run: $others"
  echo "Orca's debug log: $out/orca-debug.txt"
}

# --- The trial in a bare root of another release. ---

# hook_trial ROOT: as mmdebstrap's customize hook, this working tree (without its build
# folders) copied into ROOT, the program built there and tried; what the trial prints in
# $work/out/trial, its status in $work/status.
hook_trial() {
  local root=$1 status=0
  mkdir -p "$root/root/zentravo"
  tar --exclude='./build*' --exclude=./.git -C "$source" -cf - . | tar -xf - -C "$root/root/zentravo"
  # shellcheck disable=SC2016  # expanded by the shell in the root
  with_own_shm "$root" in_root "$root" bash -c 'cd /root/zentravo && scripts/install-packages.sh orca >&2 &&
    cmake -S . -B build -G Ninja -DZENTRAVO_BUILD_TESTS=OFF >&2 && cmake --build build --target zentravo >&2 &&
    scripts/orca-trial.sh build/zentravo' >"$work/out/trial" 2>"$work/out/trial-errors" || status=$?
  echo "$status" >"$work/status"
}

# The root, in this script's own PID and mount namespaces.
in_namespaces() {
  # shellcheck disable=SC2016  # mmdebstrap's hooks are given the root as $1
  mmdebstrap_root trial /dev/null --variant=minbase \
    --customize-hook="$(printf '%q --hook "$1"' "$self")" \
    --customize-hook="sync-out /var/cache/apt/archives $work/trial/downloaded"
}

# side_by_side NAME FILE NAME FILE: the printouts of two trials, step by step, each line
# of words after the name of the trial that heard it.
side_by_side() {
  awk -v first="$1" -v second="$3" '
    FNR == 1 { trial = (FILENAME == ARGV[1]) ? first : second; step = 0; next }
    /^== / { step++; name[step] = $0; steps = step > steps ? step : steps; next }
    /^  / { words[step, trial] = words[step, trial] sprintf("  %-8s %s\n", trial ":", substr($0, 3)) }
    END {
      printf "%s", words[0, first] words[0, second]
      for (step = 1; step <= steps; step++) printf "%s\n%s%s", name[step], words[step, first], words[step, second]
    }' "$2" "$4"
}

in_debian() {
  ((EUID == 0)) || { echo "orca-trial: --in-debian needs root, for mmdebstrap and the namespaces" >&2; exit 1; }
  scripts/install-packages.sh debian >&2
  debian_roots_setup "$1" orca-trial
  work=$(realpath "$(mktemp -d "$(realpath "${ZENTRAVO_DEBIAN_WORK:-/var/tmp}")/zentravo-orca-$release-XXXXXX")")
  mkdir "$work/out"
  export work cache suite release mirror security self source
  # shellcheck disable=SC2064  # the folder is fixed now
  trap "rm -rf --one-file-system '$work'" EXIT
  echo "== Debian $release ($suite), from $mirror: the trial in a root of its own, and here" >&2
  "$self" build/zentravo >"$work/out/here" 2>"$work/out/here-errors" &
  local here_pid=$! here_status=0 status=0
  setpriv --pdeathsig KILL -- unshare --mount --propagation private --pid --fork --kill-child --mount-proc \
    "$self" --in-namespaces || status=$?
  wait "$here_pid" || here_status=$?
  ((here_status == 0)) || { cat "$work/out/here-errors" >&2; echo "orca-trial: the trial here failed" >&2; }
  [[ $(cat "$work/status" 2>/dev/null) == 0 ]] || {
    status=1
    tail -n 40 "$work/out/trial-errors" "$work/out/trial-mmdebstrap.log" >&2 2>/dev/null
    echo "orca-trial: the trial in Debian $release failed" >&2
  }
  ((here_status == 0 && status == 0)) || exit 1
  side_by_side "$(head -n 1 "$work/out/here" | cut -d' ' -f1-2)" "$work/out/here" \
    "$(head -n 1 "$work/out/trial" | cut -d' ' -f1-2)" "$work/out/trial"
}

case ${1:-} in
  --in-debian)
    # shellcheck source=debian-roots.sh source-path=SCRIPTDIR
    source scripts/debian-roots.sh
    [[ ${2:-} == 12 || ${2:-} == 13 ]] || { echo "usage: scripts/orca-trial.sh [PROGRAM | --in-debian 12|13]" >&2; exit 2; }
    in_debian "$2"
    ;;
  --in-namespaces)
    (($$ == 1)) || { echo "orca-trial: --in-namespaces runs only in namespaces of its own" >&2; exit 2; }
    source scripts/debian-roots.sh
    in_namespaces
    ;;
  --hook)
    [[ -n ${MMDEBSTRAP_HOOK:-} ]] || { echo "orca-trial: --hook runs only as mmdebstrap's hook" >&2; exit 2; }
    source scripts/debian-roots.sh
    hook_trial "$2"
    ;;
  *) trial "$@" ;;
esac
