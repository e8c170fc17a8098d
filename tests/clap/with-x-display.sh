#!/usr/bin/env bash
# Runs a command on a private X display (Xvfb) with a window manager (openbox): the framework's windows
# fail on a display without one. The window manager's settings stay in a temporary folder, not in $HOME.
# SOLK_X_SCREEN picks the screen's size (default 1280x1024).
set -uo pipefail

screen_size="${SOLK_X_SCREEN:-1280x1024}"

scratch=$(mktemp -d)
cleanup() {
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
exec 9>/tmp/solk-x-display.lock
flock 9
display=""
for n in $(seq 90 160); do
    [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 "${screen_size}x24" -nolisten tcp >"$scratch/xvfb.log" 2>&1 9>&- &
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
# The window manager is ready once it has claimed the screen.
for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    sleep 0.05
done

"$@"
