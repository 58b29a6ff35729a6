#!/usr/bin/env bash
# The copies dialog in a real X window: a private Xvfb, the dialog shown by
# showdialog, driven by real key presses through xdotool.
#
#   qtdcopias_x11_test.sh SHOWDIALOG [SCREENSHOT.png]
#
# Checks the window's outer size and centred place at the server's 96 dpi (the
# 120-dpi design scaled by 0.8), that typed "150" then Tab and Space store 99
# with the result 1, that Enter in the spin edit does not close, that Escape
# does nothing and that Enter on a focused OK presses it. Saves a picture of
# the dialog as shown.
# With E2E_WM=openbox the same runs under that window manager.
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
    E2E_PIDS+=("$show_pid")
    id=$(wait_window "^$TITLE\$" 20)
    [ -n "$id" ] && wait_focus "$id" 10
}

# Waits for showdialog to end (or ends it) and prints its report.
finish_dialog() {
    if ! wait_for 10 eval "! kill -0 $show_pid 2>/dev/null"; then
        stop_pid "$show_pid"
        echo "still open"
    fi
    wait "$show_pid" 2>/dev/null
    head -n1 "$work/out"
}

# 1. Geometry, picture, and OK from the keyboard.
start_dialog
check_eq "window shown" "yes" "$([ -n "$id" ] && echo yes)"
# The window as the user sees it, frame included, once placed: a window
# manager frames it after it is mapped, and the dialog then fits its frame.
read -r X Y WIDTH HEIGHT < <(wait_outer_geometry "$id" "377 321 270 126" 5)
check_eq "outer size at 96 dpi" "270x126" "${WIDTH}x${HEIGHT}"
check_eq "centred on the 1024x768 screen" "377,321" "${X},${Y}"
import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$SHOT" 2>"$work/import.log"
check_eq "screenshot saved" "yes" "$([ -s "$SHOT" ] && echo yes)"
press 1 5 0 Tab space
check_eq "typed 150, Tab, Space" "result=1 QtdCopias=99 text=99" "$(finish_dialog)"
check_eq "control places" \
    "window=377,321,270,126 Label1=26,28,130,16 spnQtdCopias=173,26,58,21 Button1=96,63,60,20" \
    "$(sed -n 2p "$work/out")"

# 2. Enter in the spin edit does not close; a letter is refused; Escape does
# nothing (there is no cancel button); Enter on a focused OK presses it. The
# keys are taken in order: the digit typed after Enter showing in the text
# proves Enter left the dialog open, and the result 1 that Escape did not
# close it (it would have given 2).
start_dialog
press 7 Return a 8 Escape Tab Escape Return
report=$(finish_dialog)
check_eq "Enter in the spin edit leaves the dialog open (the digit after it is taken)" "text=78" \
    "${report##* }"
check_eq "a letter is refused, Escape does nothing, Enter on OK stores 78" \
    "result=1 QtdCopias=78 text=78" "$report"

e2e_end
