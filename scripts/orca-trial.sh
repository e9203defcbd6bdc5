#!/usr/bin/env bash
# Tries the program with Orca, as a new user would, on a desktop of its own (Xvfb and
# openbox, the accessibility bus): Orca speaks through speech-dispatcher, whose one
# module appends each text it is handed to a file instead of sounding it, with Orca's
# echo by character on and its key echo off. Keys go about 2.5 s apart, as Orca drops a
# focus announcement that a newer one replaces. Prints, after a line "== KEYS" for each
# step, what the synthesizer was handed; keeps Orca's debug log in the folder it names
# last. Slow (about a minute) and not part of the test command.
#   scripts/orca-trial.sh [PROGRAM]     (build/zentravo unless told)
set -euo pipefail
cd "$(dirname "$0")/.."
program=$(realpath "${1:-build/zentravo}")
scripts/install-packages.sh orca
out=$(mktemp -d /tmp/zentravo-orca-XXXXXX)
# shellcheck source=../testing/desktop_session.sh source-path=SCRIPTDIR
source testing/desktop_session.sh
spoken=$out/spoken
: >"$spoken"

session_start_x_server
# The characters typed have keys of their own, which xdotool would otherwise map as
# it types them.
mapfile -t spare_keys < <(xmodmap -pke | awk 'NF == 3 { print $2 }' | tail -n 3)
xmodmap -e "keycode ${spare_keys[0]} = Cyrillic_zhe" -e "keycode ${spare_keys[1]} = U1F600" \
  -e "keycode ${spare_keys[2]} = dead_caron"
# Orca follows the active window, which only a window manager makes active.
session_start_window_manager
session_start_accessibility_bus

# Without a sound device speech-dispatcher gives up, and Orca would start another
# with a real voice: a null device, and no starting on demand.
printf 'pcm.!default { type null }\n' >"$HOME/.asoundrc"
config=$session_folder/speech-dispatcher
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
# Orca writes its debug log as it ends; it does not end at once when asked to, and the
# session's end kills it after a few seconds.
session_spawn orca --replace --debug-file="$out/orca-debug.txt" >"$out/orca.out" 2>&1
session_poll 300 grep -qi "screen reader on" "$spoken" || fail "Orca said nothing: $(cat "$out/orca.out")"

step() {
  echo "== $*" >>"$spoken"
  [[ $1 == start ]] || xdotool key "$@"
  sleep 2.5
}
session_start_program "$program"
session_wait_for_window '^ZENTRAVO$' >/dev/null
step start
for _ in 1 2 3 4 5 6 7; do step Tab; done  # once round, and on to the input box
for keys in a Cyrillic_zhe U1F600 b "dead_caron c" "dead_caron s"; do
  # shellcheck disable=SC2086  # a dead key and the key after it
  step $keys
done
session_end_program
cat "$spoken"
echo "Orca's debug log: $out/orca-debug.txt"
