# A private X server for window tests, and checks that count.
#
# A test script sources this file, calls e2e_begin (a fresh Xvfb with
# -noreset, its display chosen by the server, and a scratch folder in
# $E2E_TMP), runs its cases with `check` / `check_eq`, and ends with e2e_end,
# which prints "N passed, N failed" and fails on any failure. Windows are found
# with xdotool by name, and keys go to the window that has the focus.

set -u

E2E_PASSED=0
E2E_FAILED=0
E2E_PIDS=()

check() { # check DESCRIPTION COMMAND...
    local what=$1
    shift
    if "$@"; then
        E2E_PASSED=$((E2E_PASSED + 1))
        printf 'ok   %s\n' "$what"
    else
        E2E_FAILED=$((E2E_FAILED + 1))
        printf 'FAIL %s\n' "$what"
    fi
}

check_eq() { # check_eq DESCRIPTION EXPECTED ACTUAL
    if [ "$2" == "$3" ]; then
        E2E_PASSED=$((E2E_PASSED + 1))
        printf 'ok   %s\n' "$1"
    else
        E2E_FAILED=$((E2E_FAILED + 1))
        printf 'FAIL %s: expected [%s], got [%s]\n' "$1" "$2" "$3"
    fi
}

# A script may define e2e_stop_programs to end what it started itself.
e2e_cleanup() {
    local pid
    declare -F e2e_stop_programs >/dev/null && e2e_stop_programs
    for pid in "${E2E_PIDS[@]}"; do
        kill "$pid" 2>/dev/null
    done
    wait 2>/dev/null
    [ -n "${E2E_TMP:-}" ] && rm -rf "$E2E_TMP"
}

# Starts a private X server (display number chosen by the server) and makes a
# scratch folder. The server keeps running between clients (-noreset).
e2e_begin() {
    E2E_TMP=$(mktemp -d)
    trap e2e_cleanup EXIT
    local fifo="$E2E_TMP/displayfd"
    mkfifo "$fifo"
    Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1024x768x24 3>"$fifo" 2>"$E2E_TMP/xvfb.log" &
    E2E_PIDS+=($!)
    local display
    read -r -t 20 display <"$fifo" || { echo "Xvfb did not start"; cat "$E2E_TMP/xvfb.log"; exit 1; }
    export DISPLAY=":$display"
    unset WAYLAND_DISPLAY QT_QPA_PLATFORM
    export QT_QPA_PLATFORM=xcb
    # Keep the desktop's settings of whoever runs the tests out of the way.
    export HOME="$E2E_TMP/home" XDG_CONFIG_HOME="$E2E_TMP/home/.config"
    export XDG_DATA_HOME="$E2E_TMP/home/.local/share" XDG_RUNTIME_DIR="$E2E_TMP/runtime"
    mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
    unset PRINTER LPDEST
}

e2e_end() {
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
        sleep 0.1
    done
}

# wait_focus WINDOW SECONDS: succeeds once WINDOW has the keyboard focus.
wait_focus() {
    local deadline=$((SECONDS + $2))
    while [ $SECONDS -lt $deadline ]; do
        [ "$(xdotool getwindowfocus 2>/dev/null)" == "$1" ] && return 0
        xdotool windowfocus "$1" 2>/dev/null
        sleep 0.1
    done
    return 1
}

# press KEY...: types the keys one after another into the focused window,
# letting each one take effect before the next.
press() {
    local key
    for key in "$@"; do
        xdotool key --clearmodifiers "$key"
        sleep 0.2
    done
}

# box_text: the text of the focused error box, copied with Ctrl+C (caption,
# text and button, each between rules).
box_text() {
    local text="" i
    xdotool key --clearmodifiers ctrl+c
    for i in $(seq 30); do
        text=$(timeout 5 xclip -selection clipboard -o 2>/dev/null) && [ -n "$text" ] && break
        sleep 0.1
    done
    printf '%s\n' "$text"
}

# window_geometry WINDOW: "X Y WIDTH HEIGHT" of a window on the screen.
window_geometry() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
        /Width:/ {w=$NF} /Height:/ {h=$NF} END {print x, y, w, h}'
}

# close_window WINDOW: the window manager's close command (WM_DELETE_WINDOW).
close_window() { "${XCLOSE_BIN:?XCLOSE_BIN must name the xclose helper}" "$1"; }
