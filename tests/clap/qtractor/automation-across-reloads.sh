#!/usr/bin/env bash
# A check in Qtractor's GUI (the entry clap_qtractor_session) that an automation curve on SOLK's Input survives
# what a user does to a session: three reloads (two fresh starts of Qtractor on the session, then File > Open)
# and a change of oversampling while playing, after which SOLK must still be active (process() runs, seen
# through gdb), its editor open and the curve kept. Qtractor is driven through the X server with xdotool, its
# transport through JACK; what it saved is read from the session file, what it shows from the screen.
# Run it on a display of its own, with a module built from the tree:
#   SOLK_X_SCREEN=1920x1080 tests/clap/with-x-display.sh tests/clap/qtractor/automation-across-reloads.sh build/SOLK.clap
# Needs qtractor, jackd2, gdb, xdotool, imagemagick, and gcc with libasound2-dev where /dev/snd/seq is missing.
# Prints one line per check and exits 1 when one fails.
set -uo pipefail

module=$(readlink -f "${1:?the CLAP module to load, e.g. build/SOLK.clap}")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d /tmp/solk-qtractor.XXXXXX)
session="$work/session"
failures=0

for tool in qtractor jackd jack_transport gdb xdotool import xwininfo; do
    command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 2; }
done

export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work/run"
export JACK_DEFAULT_SERVER="solk-automation-$$" JACK_NO_AUDIO_RESERVATION=1 JACK_NO_START_SERVER=1
mkdir -p "$HOME/.clap" "$XDG_CONFIG_HOME/rncbc.org" "$XDG_RUNTIME_DIR" "$session"
chmod 700 "$XDG_RUNTIME_DIR"
ln -s "$module" "$HOME/.clap/SOLK.clap"
printf '[Plugins]\nClapPaths=%s\n' "$HOME/.clap" >"$XDG_CONFIG_HOME/rncbc.org/Qtractor.conf"
# SOLK's settings: the quick start of a first start seen already, so that it does not cover the editor.
mkdir -p "$HOME/.config/Orbel DSP/SOLK"
cat >"$HOME/.config/Orbel DSP/SOLK/settings.xml" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>

<PROPERTIES>
  <VALUE name="quickStartAtStartup" val="0"/>
</PROPERTIES>
EOF

preload=""
if [ ! -e /dev/snd/seq ]; then
    # Qtractor starts its engine only with an ALSA sequencer.
    gcc -shared -fPIC -O1 -o "$work/seqstub.so" "$here/seqstub.c" || exit 2
    preload="$work/seqstub.so"
fi

# Waits, bounded, until the command succeeds; says what it waited for when it never does.
wait_for() {
    local what=$1 bound=$2
    shift 2
    local give_up=$((SECONDS + bound))
    until "$@"; do
        if [ "$SECONDS" -ge "$give_up" ]; then
            echo "  waited $bound s for $what, in vain" >&2
            return 1
        fi
        sleep 0.2
    done
}

check() {
    local what=$1
    shift
    if "$@"; then
        echo "ok: $what"
    else
        echo "FAILED: $what"
        failures=$((failures + 1))
    fi
}

# The session: one audio track with SOLK and a curve on its Input, made once in Qtractor's GUI.
sed -e "s#@SESSION_DIR@#$session#" -e "s#@CLAP_MODULE@#$HOME/.clap/SOLK.clap#" "$here/automation.qtr.in" \
    >"$session/automation.qtr"
echo 'TVRoZAAAAAYAAQABA8BNVHJrAAAAH54AsGMAAGIAAAZiACYExTBjAABiAAAGTgAmfAD/LwA=' | base64 -d \
    >"$session/automation-Track_1_SOLK_curve-1.mid"

jack_rolling() { grep -q -m1 'state: Rolling' < <(timeout -s KILL 3 jack_showtime 2>/dev/null); }
jack_answers() { grep -q -m1 'state:' < <(timeout -s KILL 3 jack_showtime 2>/dev/null); }
transport() { echo "$1" | timeout -s KILL 5 jack_transport >/dev/null 2>&1; }

# Qtractor -------------------------------------------------------------------------------------------------
qtractor_pid=""
start_qtractor() {
    LD_PRELOAD="$preload" qtractor "$@" >>"$work/qtractor.log" 2>&1 &
    qtractor_pid=$!
}

stop_qtractor() {
    [ -n "$qtractor_pid" ] || return 0
    kill "$qtractor_pid" 2>/dev/null
    wait_for "Qtractor to end" 20 bash -c "! kill -0 $qtractor_pid 2>/dev/null" || kill -9 "$qtractor_pid"
    wait "$qtractor_pid" 2>/dev/null
    qtractor_pid=""
}

main_window() { xdotool search --onlyvisible --name 'automation\.qtr' 2>/dev/null | head -1; }
session_modified() { xdotool getwindowname "$(main_window)" 2>/dev/null | grep -qF '[modified]'; }
session_unchanged() { [ -n "$(main_window)" ] && ! session_modified; }
editor_window() { xdotool search --onlyvisible --name '^SOLK - Track 1' 2>/dev/null | head -1; }
solk_starts() {
    local n
    n=$(grep -c 'started (CLAP, host qtractorClapPlugin' "$HOME/.config/Orbel DSP/SOLK/logs/solk.log" 2>/dev/null)
    echo "${n:-0}"
}

root_windows() { xwininfo -root -children | grep -c '^ *0x'; }
more_root_windows_than() { [ "$(root_windows)" -gt "$1" ]; }
# Does the step unless a new window has shown since the count given, then looks again for a second.
try_until_more_root_windows() {
    local count=$1
    shift
    more_root_windows_than "$count" && return 0
    "$@"
    local look_until=$((SECONDS + 1))
    until more_root_windows_than "$count"; do
        [ "$SECONDS" -ge "$look_until" ] && return 1
        sleep 0.1
    done
}

# A point inside a window, from its top left.
click_in() { xdotool mousemove --window "$1" "$2" "$3" click "${4:-1}"; }
point_in() { xdotool mousemove --window "$1" "$2" "$3"; }
hover_in() {
    point_in "$1" "$2" $(($3 - 40))
    point_in "$@"
}

# The session is open and SOLK in it has started once more than before.
session_open() { [ -n "$(main_window)" ] && [ "$(solk_starts)" -gt "$1" ]; }

# The curve is on screen: in the lane under the track the line is at two heights, before its first node and
# between its two nodes (a lane without its curve shows no line, an empty curve a flat one). The view must
# show the session's start.
window_origin() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4} END {print x, y}'
}

# The menus' brown, where the screen beside the editor is Qtractor's grey or the empty screen's black.
menu_brown_at() {
    local left top
    read -r left top < <(window_origin "$1")
    import -window root -crop "1x1+$((left + $2))+$((top + $3))" -depth 8 txt:- 2>/dev/null |
        sed -n 's/^0,0: (\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/p' | awk '{ exit !($1 > 60 && $1 > $3 + 25) } END { if (NR == 0) exit 1 }'
}

curve_line_row() {
    local window=$1 x=$2 left top
    read -r left top < <(window_origin "$window")
    import -window root -crop "1x100+$((left + x))+$((top + 120))" -depth 8 txt:- 2>/dev/null |
        sed -n 's/^0,\([0-9]*\): (\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3 \4/p' |
        awk '$3 < 100 && $2 > $3 + 50 { print $1; exit }'
}
curve_on_screen() {
    local window before between
    window=$(main_window)
    before=$(curve_line_row "$window" 277)
    between=$(curve_line_row "$window" 475)
    [ -n "$before" ] && [ -n "$between" ] && [ "$before" != "$between" ]
}

saved_curves() { grep -c '<curve-item .*name="Input"' "$session/automation.qtr"; }
saved_oversampling() { sed -n 's/.*name="Oversampling"[^>]*>\([0-9]*\)<.*/\1/p; s/.*index="11" name="Oversampling">\([0-9]*\)<.*/\1/p' "$session/automation.qtr" | head -1; }
file_newer() { [ "$session/automation.qtr" -nt "$work/before-save" ]; }

# Saves the session through Qtractor: a track muted and unmuted makes it one to save when nothing else did.
save_session() {
    local window
    window=$(main_window)
    touch -d '-1 second' "$work/before-save"
    xdotool windowactivate --sync "$window" 2>/dev/null
    click_in "$window" 75 207
    click_in "$window" 75 207
    xdotool key --window "$window" ctrl+s
    wait_for "the session file saved again" 20 file_newer
}

# SOLK's process() runs: a breakpoint in it is hit within 60 s (gdb takes long to attach on a busy machine).
solk_processes() {
    timeout -s INT 60 gdb -p "$qtractor_pid" -batch -ex 'set pagination off' \
        -ex 'break solkclap::ClapPlugin::process' -ex continue -ex delete -ex detach 2>&1 |
        grep -q 'hit Breakpoint 1\|^Breakpoint 1, '
}

# The curve after a load: on screen at the session's start, and in the session saved again.
check_curve_kept() {
    transport stop
    transport 'locate 0'
    click_in "$(main_window)" 28 77 # the view to the session's start
    check "$1: the curve on screen" wait_for "the curve on screen" 20 curve_on_screen
    save_session
    check "$1: the saved session keeps its curve ($(saved_curves) on Input)" [ "$(saved_curves)" = 1 ]
}

open_session() {
    local starts
    starts=$(solk_starts)
    start_qtractor "$session/automation.qtr"
    wait_for "Qtractor on the session with SOLK started" 60 session_open "$starts"
}

cleanup() {
    stop_qtractor
    [ -n "${jack_pid:-}" ] && kill "$jack_pid" 2>/dev/null
    wait 2>/dev/null
    [ -n "${SOLK_KEEP_WORK:-}" ] && echo "kept $work" || rm -rf "$work"
}
trap cleanup EXIT

jackd -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 1024 >"$work/jackd.log" 2>&1 &
jack_pid=$!
wait_for "JACK's dummy server" 20 jack_answers || exit 1

# Three loads ------------------------------------------------------------------------------------------------
open_session || exit 1
check_curve_kept "fresh start 1"
stop_qtractor
open_session || exit 1
check_curve_kept "fresh start 2"

# The track muted: the session changed, so that Qtractor asks whether to save it and the session read again
# from its file shows as unchanged.
window=$(main_window)
xdotool windowactivate --sync "$window"
click_in "$window" 75 207
wait_for "the session marked modified" 20 session_modified || exit 1
xdotool key --window "$window" ctrl+o
wait_for "the open dialog" 20 bash -c "xdotool search --onlyvisible --name '^Open Session' >/dev/null" || exit 1
xdotool type --delay 20 "$session/automation.qtr"
xdotool key Return
wait_for "the question whether to save the changes" 20 bash -c "xdotool search --onlyvisible --name '^Warning' >/dev/null" || exit 1
question=$(xdotool search --onlyvisible --name '^Warning' | head -1)
xdotool windowactivate --sync "$question"
xdotool key --window "$question" Tab space # Discard
wait_for "the session opened again" 60 session_unchanged || exit 1
check_curve_kept "File > Open"

# An oversampling change while playing -------------------------------------------------------------------
window=$(main_window)
xdotool mousemove --window "$window" 178 180 click --repeat 2 --delay 80 1 # SOLK in the track's list
wait_for "SOLK's editor" 20 bash -c "[ -n \"\$(xdotool search --onlyvisible --name '^SOLK - Track 1')\" ]" || exit 1
editor=$(editor_window)
xdotool windowactivate --sync "$editor" 2>/dev/null
transport 'locate 0'
transport play
wait_for "the transport rolling" 20 jack_rolling || exit 1
# Main menu > Oversampling > 4x; the menu opens under its key at the editor's top right, each menu a window of
# its own on the root. A click or a pointer that comes before the editor takes them does nothing: each is tried
# again until its menu shows.
windows=$(root_windows)
wait_for "the main menu" 30 try_until_more_root_windows "$windows" click_in "$editor" 973 19 || exit 1
windows=$(root_windows)
wait_for "the oversampling menu" 30 try_until_more_root_windows "$windows" hover_in "$editor" 1011 311 || exit 1
wait_for "the oversampling menu drawn" 20 menu_brown_at "$editor" 1242 311 || exit 1
point_in "$editor" 1200 311
point_in "$editor" 1242 311
sleep 0.3 # the framework's menu ignores a release in its first 250 ms
xdotool click 1
wait_for "the session marked modified" 20 session_modified || exit 1
check "after the change SOLK still processes" solk_processes
check "after the change the editor is open" [ -n "$(editor_window)" ]
check_curve_kept "oversampling changed while playing"
check "the saved session has 4x ($(saved_oversampling))" [ "$(saved_oversampling)" = 2 ]

echo "$failures failed"
[ "$failures" -eq 0 ]
