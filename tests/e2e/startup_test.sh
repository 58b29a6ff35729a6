#!/usr/bin/env bash
# The program's start and end in a real X window: no spool file, a spool
# directory that cannot be entered, closing after the error box,
# the form out of sight and what a task bar shows, no display at all.
source "$(dirname "$0")/lib.sh"
e2e_begin

# --- No Tmp*.IMP anywhere: ends at once with 0 and never maps a window.
new_drive empty
echo "not a report" >"$CDRIVE/Report.IMP"
mkdir "$CDRIVE/Tmp1.IMP"
start_quorin
# Watched from the start to the end of the program, which ends by itself.
seen=""
deadline=$((SECONDS + 20))
while ! quorin_ended && [ $SECONDS -lt $deadline ]; do
    seen+=$(quorin_windows)
    sleep 0.02
done
check_eq "no spool file: exit code" 0 "$(wait_exit 0)"
check_eq "no spool file: no window mapped" "" "$seen"

# --- The pointer file names a folder that does not exist.
new_drive missing
printf 'C:\\NAOEXISTE\r\nC:\\\r\n' >"$CDRIVE/QuoRin.txt"
touch "$CDRIVE/Listed.txt"
start_quorin
box=$(wait_window '^quorin$' 20)
check "missing spool folder: error box captioned with the title" test -n "$box"
if [ -n "$box" ]; then
    wait_focus "$box" 10
    text=$(box_text)
    check "missing spool folder: the box says File not found." grep -qx 'File not found\.' <<<"$text"
    check "missing spool folder: the box is captioned quorin" grep -qx 'quorin' <<<"$text"
    press Return
fi
# the_form: the program's visible window that is not the box.
the_form() {
    local id
    for id in $(quorin_windows); do
        [ "$id" != "$box" ] && form=$id && return 0
    done
    return 1
}
form=""
wait_for 20 the_form
check "missing spool folder: the main form shows after the box" test -n "$form"
if [ -n "$form" ]; then
    # The designed bounds are the window as the user sees it, frame included.
    geometry=$(wait_outer_geometry "$form" "146 136 544 375" 5)
    check_eq "main form at its designed place" "146 136" "$(cut -d' ' -f1,2 <<<"$geometry")"
    check_eq "main form of its designed outer size" "544 375" "$(cut -d' ' -f3,4 <<<"$geometry")"
    import -window "$form" "$E2E_TMP/form.png" 2>/dev/null
    [ -n "${E2E_SCREENSHOTS:-}" ] && cp "$E2E_TMP/form.png" "$E2E_SCREENSHOTS/mainform-error.png"
    # Running and idle: the form is still mapped and its program answers.
    check "still running, its form answering, until the form is closed" \
        eval '! quorin_ended && window_viewable "$form" && answers "$form"'
    close_window "$form"
    check_eq "closing the main form ends with 0" 0 "$(wait_exit 20)"
fi

# --- What a task bar shows, and the form out of sight: a program started as
# QUORIN.EXE (a symbolic link to it) is titled Quorin; after a failure in the output the form is kept
# off the screen wholly, also under a window manager, with its task bar entry
# and its Close.
new_drive outofsight
make_report "$CDRIVE/Tmp1.IMP"
printf 'C:\\NAO\\EXISTE.txt\r\n' >"$CDRIVE/Printers.txt"
mkdir -p "$E2E_TMP/bin"
ln -s "$QUORIN_BIN" "$E2E_TMP/bin/QUORIN.EXE"
QUORIN_BIN="$E2E_TMP/bin/QUORIN.EXE" start_quorin
dialog=$(wait_dialog)
check "out of sight: the dialog has the focus" test -n "$dialog"
[ -n "$dialog" ] && press Up Tab space
box=$(wait_box Quorin)
check "out of sight: the error box is captioned Quorin" test -n "$box"
if [ -n "$box" ]; then
    check "out of sight: the box says Invalid filename." grep -qx 'Invalid filename\.' <<<"$(box_text)"
    press Return
    wait_gone "$box" 20
fi
# The form: the program's one window left once the box has gone.
form=""
wait_for 20 eval 'form=$(xdotool search --pid "$QPID" 2>/dev/null | head -n 1); [ -n "$form" ]'
check "out of sight: the form's window is there" test -n "$form"
if [ -n "$form" ]; then
    # A task bar shows a window's _NET_WM_NAME.
    check_eq "out of sight: what a task bar shows for it" "Quorin" \
        "$(xprop -id "$form" -notype _NET_WM_NAME 2>/dev/null | sed -n 's/^_NET_WM_NAME = "\(.*\)"$/\1/p')"
    # Wholly off the screen: not shown at all, or shown outside the screen.
    offscreen() {
        window_viewable "$form" || return 0
        local x y w h
        read -r x y w h < <(outer_geometry "$form")
        [ $((x + w)) -le 0 ] || [ "$x" -ge 1024 ] || [ $((y + h)) -le 0 ] || [ "$y" -ge 768 ]
    }
    check "out of sight: no part of the form is on the screen" offscreen
    if [ "$E2E_WM" == openbox ]; then
        check "out of sight: the window manager lists it (its task bar entry)" \
            eval 'xprop -root _NET_CLIENT_LIST | grep -qi "$(printf "0x%x" "$form")"'
    fi
    check_eq "out of sight: still running until it is closed" running "$(wait_exit 0)"
    close_window "$form"
    check_eq "out of sight: its Close ends the program with 0" 0 "$(wait_exit 20)"
fi

# --- No display: start-up fails with exit code 1 and a clear report.
new_drive nodisplay
touch "$CDRIVE/Tmp1.IMP"
(cd "$CDRIVE" && DISPLAY=:9999 QUORIN_DOSDEVICES="$DRIVE" "$QUORIN_BIN") >"$E2E_TMP/nodisplay.out" 2>&1
check_eq "no display: exit code 1" 1 $?
check "no display: Application Error report" grep -q '^Application Error$' "$E2E_TMP/nodisplay.out"
check "no display: names the exception class" grep -q '^Exception E[A-Za-z]*: ' "$E2E_TMP/nodisplay.out"
check "no display: names the display it could not open" \
    grep -qx 'Exception EPlatformError: Cannot open the X display ":9999" named by DISPLAY.' \
    "$E2E_TMP/nodisplay.out"
check "no display: no word of plugins or reinstalling" \
    eval '! grep -qi "plugin\|reinstall" "$E2E_TMP/nodisplay.out"'

# --- A Wayland desktop's settings beside DISPLAY: the dialog comes up on X11
# and nothing is said about a missing platform plugin.
new_drive wayland
touch "$CDRIVE/Tmp1.IMP"
printf 'C:\\SAIDA\\um.txt\r\n' >"$CDRIVE/Printers.txt"
start_quorin XDG_SESSION_TYPE=wayland QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=wayland-e2e
dialog=$(wait_dialog)
check "Wayland settings, DISPLAY set: the dialog shows on X11" test -n "$dialog"
stop_quorin
check_eq "Wayland settings, DISPLAY set: nothing on standard error" "" "$(cat "$E2E_TMP/quorin.err")"

e2e_end
