#!/usr/bin/env bash
# Runs a command on a private X display (Xvfb) with a window manager (openbox): the framework's windows
# fail on a display without one. The window manager's settings stay in a temporary folder, not in $HOME.
# SOLK_X_SCREEN picks the screen's size (default 1280x1024).
set -uo pipefail

screen_size="${SOLK_X_SCREEN:-1280x1024}"

scratch=$(mktemp -d)
cleanup() {
    # A test may have held the window manager (SIGSTOP); a held one would never end.
    [ -n "${wm_pid:-}" ] && kill -CONT "$wm_pid" 2>/dev/null
    [ -n "${wm_pid:-}" ] && kill "$wm_pid" 2>/dev/null
    [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$scratch"
}
trap cleanup EXIT

# A display number far from :0: with DISPLAY unset the framework falls back to :0, so a short-lived server
# there would be picked up by other programs' tests.
# Runs started side by side pick their displays one at a time: two servers started on one number could
# otherwise both look ready for a moment, and two tests would share a display.
# -noreset: by default the server resets when its last client leaves (here the readiness check, before openbox
# connects), and a client that connects during that reset is dropped before it is answered; under load that
# is the window manager failing to open the display.
exec 9>/tmp/solk-x-display.lock
flock 9
display=""
for n in $(seq 90 160); do
    [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 "${screen_size}x24" -nolisten tcp -noreset >"$scratch/xvfb.log" 2>&1 9>&- &
    xvfb_pid=$!
    for _ in $(seq 100); do
        kill -0 "$xvfb_pid" 2>/dev/null || break
        xdpyinfo -display ":$n" >/dev/null 2>&1 && break
        sleep 0.05
    done
    if kill -0 "$xvfb_pid" 2>/dev/null && xdpyinfo -display ":$n" >/dev/null 2>&1; then
        display=":$n"
        break
    fi
    wait "$xvfb_pid" 2>/dev/null
    xvfb_pid=""
done
if [ -z "$display" ]; then
    echo "Xvfb did not start:" >&2
    cat "$scratch/xvfb.log" >&2
    exit 1
fi
flock -u 9
exec 9>&-
export DISPLAY="$display"

XDG_CONFIG_HOME="$scratch/config" XDG_CACHE_HOME="$scratch/cache" openbox --sm-disable >"$scratch/wm.log" 2>&1 &
wm_pid=$!
# For tests that hold the window manager a moment, as a busy machine does.
export SOLK_WINDOW_MANAGER_PID="$wm_pid"

# Fails the run, saying what the window manager never did.
wm_not_ready() {
    echo "with-x-display.sh: $1 on $display" >&2
    kill -0 "$wm_pid" 2>/dev/null || echo "openbox ended:" >&2
    cat "$scratch/wm.log" >&2
    exit 1
}

wm_claimed_the_screen() {
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"
}

active_window() {
    xprop -root _NET_ACTIVE_WINDOW 2>/dev/null | sed -n 's/.*window id # \(0x[0-9a-f]*\).*/\1/p'
}

# Whether the window manager has framed the window and made it the active one.
managed_and_active() {
    xprop -id "$1" WM_STATE 2>/dev/null | grep -q "window state: Normal" &&
        xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | grep -q "=" &&
        [ "$(active_window)" = "$(printf '0x%x' "$1")" ]
}

# Claiming the screen is not yet being ready: a window mapped while openbox still starts is managed as one it
# found and is never made active. The window manager is ready once a window a program maps is managed and
# active, as every test's first window must be: a probe window (xev's), mapped again every few seconds until
# one is, within 30 s in all. The probe then goes (openbox leaves _NET_ACTIVE_WINDOW naming it).
wm_bound=$((SECONDS + 30))
until wm_claimed_the_screen; do
    kill -0 "$wm_pid" 2>/dev/null || wm_not_ready "the window manager (openbox) did not start"
    [ "$SECONDS" -lt "$wm_bound" ] || wm_not_ready "the window manager never claimed the screen (_NET_SUPPORTING_WM_CHECK)"
    sleep 0.05
done
probe=""
while [ -z "$probe" ] && [ "$SECONDS" -lt "$wm_bound" ]; do
    xev -name solk-wm-probe -geometry 64x64+0+0 >/dev/null 2>&1 &
    probe_pid=$!
    probe_bound=$((SECONDS + 6))
    while [ "$SECONDS" -lt "$probe_bound" ]; do
        window=$(xdotool search --name '^solk-wm-probe$' 2>/dev/null | head -n 1)
        if [ -n "$window" ] && managed_and_active "$window"; then
            probe=$window
            break
        fi
        sleep 0.05
    done
    kill "$probe_pid" 2>/dev/null
    wait "$probe_pid" 2>/dev/null
done
[ -n "$probe" ] || wm_not_ready "no probe window was managed (WM_STATE, _NET_FRAME_EXTENTS) and made the active window (_NET_ACTIVE_WINDOW) within 30 s"
until ! xprop -root _NET_CLIENT_LIST 2>/dev/null | grep -qw "$(printf '0x%x' "$probe")"; do
    [ "$SECONDS" -lt "$((wm_bound + 10))" ] || wm_not_ready "the window manager kept the probe window in _NET_CLIENT_LIST after it was destroyed"
    sleep 0.05
done

"$@"
