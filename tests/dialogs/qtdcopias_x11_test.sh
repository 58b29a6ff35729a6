#!/usr/bin/env bash
# The copies dialog in a real X window: a private Xvfb, the dialog shown by
# showdialog, driven by real key presses through xdotool.
#
#   qtdcopias_x11_test.sh SHOWDIALOG [SCREENSHOT.png]
#
# Checks the window's size and centred place at the server's 96 dpi (the
# 120-dpi design scaled by 0.8), that typed "150" then Tab and Space store 99
# with the result 1, that Enter beeps and does not close, and that Escape
# returns 2 with nothing stored. Saves a picture of the dialog as shown.
set -u

SHOW=${1:?showdialog program}
SHOT=${2:-$PWD/qtdcopias.png}
TITLE="Quantidade de Copias"
source "$(dirname "$0")/../support/xsession.sh"
e2e_begin
unset QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_FONT_DPI
work=$E2E_TMP

# Starts the dialog, waits for its window and gives it the keyboard; sets
# show_pid and id.
start_dialog() {
    "$SHOW" >"$work/out" 2>"$work/err" &
    show_pid=$!
    E2E_PIDS+=($show_pid)
    id=$(wait_window "^$TITLE\$" 20)
    [ -n "$id" ] && wait_focus "$id" 10
    sleep 0.3
}

# Waits for showdialog to end (or ends it) and prints its report.
finish_dialog() {
    for _ in $(seq 50); do
        kill -0 "$show_pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$show_pid" 2>/dev/null; then
        kill "$show_pid"
        echo "still open"
    fi
    wait "$show_pid" 2>/dev/null
    head -n1 "$work/out"
}

# 1. Geometry, picture, and OK from the keyboard.
start_dialog
check_eq "window shown" "yes" "$([ -n "$id" ] && echo yes)"
eval "$(xdotool getwindowgeometry --shell "$id" 2>/dev/null)"
check_eq "outer size at 96 dpi" "270x126" "${WIDTH:-}x${HEIGHT:-}"
check_eq "centred on the 1024x768 screen" "377,321" "${X:-},${Y:-}"
import -window root -crop "${WIDTH:-0}x${HEIGHT:-0}+${X:-0}+${Y:-0}" +repage "$SHOT" 2>"$work/import.log"
check_eq "screenshot saved" "yes" "$([ -s "$SHOT" ] && echo yes)"
xdotool type --delay 50 "150"
xdotool key Tab
sleep 0.2
xdotool key space
check_eq "typed 150, Tab, Space" "result=1 QtdCopias=99 text=99" "$(finish_dialog)"
check_eq "control places" \
    "window=377,321,270,126 Label1=26,28,130,16 spnQtdCopias=173,26,58,21 Button1=96,63,60,20" \
    "$(sed -n 2p "$work/out")"

# 2. Enter does not close; a letter is refused; Escape returns 2.
start_dialog
xdotool type --delay 50 "7"
xdotool key Return
xdotool type --delay 50 "a"
sleep 0.3
check_eq "Enter leaves the dialog open" "yes" \
    "$(xdotool search --onlyvisible --name "^$TITLE\$" >/dev/null && echo yes)"
xdotool key Escape
check_eq "Escape" "result=2 QtdCopias=0 text=7" "$(finish_dialog)"

e2e_end
