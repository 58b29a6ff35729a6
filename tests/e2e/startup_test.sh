#!/usr/bin/env bash
# The program's start and end in a real X window: no spool file, a spool
# directory that cannot be entered, no display at all.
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

# --- No display: start-up fails with exit code 1 and a clear report.
new_drive nodisplay
touch "$CDRIVE/Tmp1.IMP"
(cd "$CDRIVE" && DISPLAY=:9999 QUORIN_DOSDEVICES="$DRIVE" "$QUORIN_BIN") >"$E2E_TMP/nodisplay.out" 2>&1
check_eq "no display: exit code 1" 1 $?
check "no display: Application Error report" grep -q '^Application Error$' "$E2E_TMP/nodisplay.out"
check "no display: names the exception class" grep -q '^Exception E[A-Za-z]*: ' "$E2E_TMP/nodisplay.out"

e2e_end
