# shellcheck shell=bash
# A private X server for window tests, and checks that count.
#
# A test script sources this file, calls e2e_begin (a fresh Xvfb with
# -noreset, its display chosen by the server, and a scratch folder in
# $E2E_TMP), runs its cases with `check` / `check_eq`, and ends with e2e_end,
# which prints "N passed, N failed" and fails on any failure. Windows are found
# with xdotool by name, and keys go to the window that has the focus.
#
# `e2e_begin --wm openbox` (or E2E_WM=openbox in the environment) also runs a
# window manager on the server, with a configuration of the test's own; $E2E_WM
# then names it, and is empty on a bare server.
#
# Every check waits for a state that can be seen (a window mapped or gone, the
# focus, a file and its content, a process ending) up to a deadline, never for
# a fixed time. Processes are ended only by the pids the test started itself:
# other programs, a developer's own run of the program or another test's, may
# be running on the same machine.
#
# XPING_BIN names the xping helper (tests/support/xping.c), used by `answers`.

set -u

E2E_PASSED=0
E2E_FAILED=0
E2E_KNOWN=0
E2E_KNOWN_FAULT=""
# Children the test started, ended at exit in the reverse order.
E2E_PIDS=()
# Files that hold the pid of a process the test caused but did not start
# itself (e.g. a viewer started through xdg-open); ended at exit when the file
# is still there.
E2E_PIDFILES=()
E2E_WM=${E2E_WM:-}

# known_fault SYMPTOM: the next check is known to fail today, for the reason
# SYMPTOM. It still runs: a failure is reported as KNOWN and does not fail the
# test; a pass fails it, so that the mark is removed with the fix.
known_fault() { E2E_KNOWN_FAULT=$1; }

e2e_result() { # e2e_result PASSED DESCRIPTION [DETAIL]
    local fault=$E2E_KNOWN_FAULT
    E2E_KNOWN_FAULT=""
    if [ -n "$fault" ]; then
        if [ "$1" -eq 1 ]; then
            E2E_FAILED=$((E2E_FAILED + 1))
            printf 'FAIL %s: passes now, remove its known-fault mark (%s)\n' "$2" "$fault"
        else
            E2E_KNOWN=$((E2E_KNOWN + 1))
            printf 'KNOWN %s%s (%s)\n' "$2" "${3:+: $3}" "$fault"
        fi
    elif [ "$1" -eq 1 ]; then
        E2E_PASSED=$((E2E_PASSED + 1))
        printf 'ok   %s\n' "$2"
    else
        E2E_FAILED=$((E2E_FAILED + 1))
        printf 'FAIL %s%s\n' "$2" "${3:+: $3}"
    fi
}

check() { # check DESCRIPTION COMMAND...
    local what=$1
    shift
    if "$@"; then
        e2e_result 1 "$what"
    else
        e2e_result 0 "$what"
    fi
}

check_eq() { # check_eq DESCRIPTION EXPECTED ACTUAL
    if [ "$2" == "$3" ]; then
        e2e_result 1 "$1"
    else
        e2e_result 0 "$1" "expected [$2], got [$3]"
    fi
}

# wait_for SECONDS COMMAND...: runs COMMAND until it succeeds; fails when it
# has not by the deadline.
wait_for() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        [ $SECONDS -lt $deadline ] || return 1
        sleep 0.05
    done
}

# stop_pid PID: ends a process the test started (TERM, KILL after 5 s) and
# waits until it is gone.
stop_pid() {
    local pid=$1
    kill "$pid" 2>/dev/null || return 0
    wait_for 5 eval "! kill -0 $pid 2>/dev/null" || kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    return 0
}

# A script may define e2e_stop_programs to end what it started itself.
e2e_cleanup() {
    local i file
    declare -F e2e_stop_programs >/dev/null && e2e_stop_programs
    for file in "${E2E_PIDFILES[@]}"; do
        [ -s "$file" ] && stop_pid "$(cat "$file")"
    done
    for ((i = ${#E2E_PIDS[@]} - 1; i >= 0; i--)); do
        stop_pid "${E2E_PIDS[i]}"
    done
    [ -n "${E2E_TMP:-}" ] && rm -rf "$E2E_TMP"
}

# e2e_begin [--wm openbox]: starts a private X server (display number chosen
# by the server; it keeps running between clients, -noreset), makes a scratch
# folder, and with --wm starts that window manager on the server.
e2e_begin() {
    local wm=$E2E_WM
    while [ $# -gt 0 ]; do
        case $1 in
        --wm)
            wm=${2:?e2e_begin: --wm needs a name}
            shift 2
            ;;
        *)
            echo "e2e_begin: unknown option $1" >&2
            exit 2
            ;;
        esac
    done
    E2E_TMP=$(mktemp -d)
    trap e2e_cleanup EXIT
    trap 'exit 143' TERM INT HUP
    start_xserver
    unset WAYLAND_DISPLAY QT_QPA_PLATFORM
    export QT_QPA_PLATFORM=xcb
    # Keep the desktop's settings of whoever runs the tests out of the way.
    export HOME="$E2E_TMP/home" XDG_CONFIG_HOME="$E2E_TMP/home/.config"
    export XDG_DATA_HOME="$E2E_TMP/home/.local/share" XDG_RUNTIME_DIR="$E2E_TMP/runtime"
    export XDG_CACHE_HOME="$E2E_TMP/home/.cache" XDG_STATE_HOME="$E2E_TMP/home/.local/state"
    mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR" "$XDG_CACHE_HOME" "$XDG_STATE_HOME"
    chmod 700 "$XDG_RUNTIME_DIR"
    CUPS_USER=$(id -un)
    export CUPS_USER
    unset PRINTER LPDEST
    E2E_WM=$wm
    case $wm in
    "") ;;
    openbox) start_openbox ;;
    *)
        echo "e2e_begin: no window manager $wm" >&2
        exit 2
        ;;
    esac
    echo "display $DISPLAY, window manager: ${E2E_WM:-none}"
}

# start_xserver: a fresh Xvfb (display number chosen by the server, -noreset)
# for the next clients; DISPLAY names it and E2E_XVFB_PID is its pid. An X
# server from an earlier call is stopped first, so each call starts from a
# server that has never seen the program (no window manager on it).
E2E_XVFB_PID=""
start_xserver() {
    [ -n "$E2E_XVFB_PID" ] && stop_pid "$E2E_XVFB_PID"
    local fifo="$E2E_TMP/displayfd"
    rm -f "$fifo"
    mkfifo "$fifo"
    Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1024x768x24 3>"$fifo" 2>"$E2E_TMP/xvfb.log" &
    E2E_XVFB_PID=$!
    E2E_PIDS+=("$E2E_XVFB_PID")
    local display
    read -r -t 20 display <"$fifo" || { echo "Xvfb did not start"; cat "$E2E_TMP/xvfb.log"; exit 1; }
    export DISPLAY=":$display"
}

# start_openbox: openbox on the test's server with a fixed configuration (one
# desktop, the stock theme, new windows take the focus, no key bindings that
# could take the test's keys), once it manages the screen.
start_openbox() {
    local dir="$E2E_TMP/openbox"
    mkdir -p "$dir"
    cat >"$dir/rc.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse><focusLast>yes</focusLast></focus>
  <placement><policy>Smart</policy><center>yes</center><monitor>Primary</monitor></placement>
  <theme>
    <name>Clearlooks</name><titleLayout>NLIMC</titleLayout><keepBorder>yes</keepBorder>
    <animateIconify>no</animateIconify>
  </theme>
  <desktops><number>1</number></desktops>
  <margins><top>0</top><bottom>0</bottom><left>0</left><right>0</right></margins>
  <keyboard></keyboard>
  <mouse>
    <context name="Client">
      <mousebind button="Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
    </context>
  </mouse>
</openbox_config>
XML
    openbox --sm-disable --config-file "$dir/rc.xml" >"$dir/openbox.log" 2>&1 &
    E2E_WM_PID=$!
    E2E_PIDS+=("$E2E_WM_PID")
    if ! wait_for 20 wm_manages_screen; then
        echo "openbox did not take the screen"
        cat "$dir/openbox.log"
        exit 1
    fi
}

# wm_manages_screen: a window manager has announced itself on the root
# window (_NET_SUPPORTING_WM_CHECK names a window that names itself).
wm_manages_screen() {
    local check
    check=$(xprop -root -notype -f _NET_SUPPORTING_WM_CHECK 32x ' $0' _NET_SUPPORTING_WM_CHECK 2>/dev/null |
        awk '{print $2}')
    [ -n "$check" ] && [ "$check" != "0x0" ] &&
        [ "$(xprop -id "$check" -notype -f _NET_SUPPORTING_WM_CHECK 32x ' $0' _NET_SUPPORTING_WM_CHECK \
            2>/dev/null | awk '{print $2}')" == "$check" ]
}

e2e_end() {
    [ "$E2E_KNOWN" -eq 0 ] || echo "$E2E_KNOWN known fault(s) under window manager ${E2E_WM:-none}, marked KNOWN above"
    echo "$E2E_PASSED passed, $E2E_FAILED failed"
    [ "$E2E_FAILED" -eq 0 ]
}

# wait_window REGEX SECONDS: the id of the first visible window whose name
# matches, or nothing.
wait_window() {
    local deadline=$((SECONDS + $2)) id
    while [ $SECONDS -lt $deadline ]; do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1)
        if [ -n "$id" ]; then
            echo "$id"
            return
        fi
        sleep 0.05
    done
}

# window_viewable WINDOW: the window is mapped (and so are its ancestors).
window_viewable() {
    xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'
}

# wait_gone WINDOW SECONDS: succeeds once WINDOW is unmapped or destroyed.
wait_gone() { wait_for "$2" eval "! window_viewable $1"; }

# wait_focus WINDOW SECONDS: succeeds once WINDOW has the keyboard focus.
wait_focus() {
    local deadline=$((SECONDS + $2))
    while [ $SECONDS -lt $deadline ]; do
        [ "$(xdotool getwindowfocus 2>/dev/null)" == "$1" ] && return 0
        xdotool windowfocus "$1" 2>/dev/null
        sleep 0.05
    done
    return 1
}

# answers WINDOW [SECONDS]: the program of WINDOW handles its events (it
# answers a window manager's ping).
answers() { "${XPING_BIN:?XPING_BIN must name the xping helper}" "$1" "${2:-5}"; }

# press KEY...: types the keys, in this order, into the focused window. One
# call, no pause: the server and the program take them in order, so a check
# made after a later key's visible effect also sees the earlier keys'.
press() { xdotool key --clearmodifiers "$@"; }

# box_text: the text of the focused error box, copied with Ctrl+C (caption,
# text and button, each between rules).
box_text() {
    local text=""
    wait_for 5 eval 'xdotool key --clearmodifiers ctrl+c &&
        text=$(timeout 5 xclip -selection clipboard -o 2>/dev/null) && [ -n "$text" ]'
    printf '%s\n' "$text"
}

# window_geometry WINDOW: "X Y WIDTH HEIGHT" of a window's client area on the
# screen (without a window manager's frame).
window_geometry() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
        /Width:/ {w=$NF} /Height:/ {h=$NF} END {print x, y, w, h}'
}

# frame_extents WINDOW: "LEFT RIGHT TOP BOTTOM", the frame a window manager
# draws around the window (_NET_FRAME_EXTENTS); "0 0 0 0" without one.
frame_extents() {
    local extents
    extents=$(xprop -id "$1" -notype _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/^_NET_FRAME_EXTENTS = //p')
    [ -n "$extents" ] || extents="0, 0, 0, 0"
    echo "${extents//,/}"
}

# outer_geometry WINDOW: "X Y WIDTH HEIGHT" of the window as the user sees
# it, frame included; the client area on a bare server.
outer_geometry() {
    local x y w h l r t b
    read -r x y w h < <(window_geometry "$1")
    read -r l r t b < <(frame_extents "$1")
    echo "$((x - l)) $((y - t)) $((w + l + r)) $((h + t + b))"
}

# wait_outer_geometry WINDOW "X Y W H" SECONDS: the outer geometry, once it is
# the one expected, or the last one seen at the deadline (a window manager
# frames and places a window shortly after it is mapped).
wait_outer_geometry() {
    local geometry deadline=$((SECONDS + $3))
    while :; do
        geometry=$(outer_geometry "$1")
        [ "$geometry" == "$2" ] || [ $SECONDS -ge $deadline ] && break
        sleep 0.05
    done
    echo "$geometry"
}

# close_window WINDOW: the window manager's close command (WM_DELETE_WINDOW).
close_window() { "${XCLOSE_BIN:?XCLOSE_BIN must name the xclose helper}" "$1"; }
