#!/usr/bin/env bash
# What an administrator needs reaches the error box, with the real program in
# a real X window: the box's detail area holds the text that standard error
# gets (shown by its details button, copied with Ctrl+C), and the drive map's
# own faults name the map, the link and its target: a broken c: link, an
# empty map, a map folder its user cannot read. A map that hides another is
# said on standard error at every run.
source "$(dirname "$0")/lib.sh"
e2e_begin

tag="quorin-e2e-$$-$RANDOM"

# expect_detail TEXT DETAIL: the error box says TEXT, its detail area holds
# DETAIL, and standard error has the same detail: "quorin: TEXT (DETAIL)".
# Enter dismisses the box.
expect_detail() {
    local box copied
    box=$(wait_box)
    check "$case: the error box appears" test -n "$box"
    [ -n "$box" ] || return
    copied=$(box_text)
    check_eq "$case: the box says" "$1" "$(sed -n 4p <<<"$copied")"
    check_eq "$case: the box's detail" "$2" "$(sed -n 8p <<<"$copied")"
    check_eq "$case: standard error" "quorin: $1 ($2)" \
        "$(grep -F "quorin: $1 (" "$E2E_TMP/quorin.err")"
    press Return
    wait_gone "$box" 20
}

# --- An error's detail: a device link to a device that is not there.
case="missing device"
new_drive device
make_report "$CDRIVE/Tmp1.IMP"
ln -s "/dev/$tag" "$DRIVE/lpt1"
printf 'LPT1\r\n' >"$CDRIVE/Printers.txt"
start_quorin
ok_dialog Up Tab space
box=$(wait_box)
check "$case: the error box appears" test -n "$box"
if [ -n "$box" ]; then
    detail=$(sed -n 's/^quorin: File not found\. (\(.*\))$/\1/p' "$E2E_TMP/quorin.err")
    check "$case: standard error names the device" grep -qF "/dev/$tag" <<<"$detail"
    copied=$(box_text)
    check_eq "$case: the box says" "File not found." "$(sed -n 4p <<<"$copied")"
    check_eq "$case: the box's detail is standard error's" "$detail" "$(sed -n 8p <<<"$copied")"
    # The details button (Tab from OK) opens the detail area: the box grows.
    height=$(window_geometry "$box" | cut -d' ' -f4)
    press Tab space
    check "$case: the details button opens the detail area" \
        wait_for 10 eval '[ "$(window_geometry "$box" | cut -d" " -f4)" -gt "$height" ]'
    press Escape
    wait_gone "$box" 20
fi
stop_quorin

# --- A broken c: link: the map, the link and its target.
case="broken c: link"
new_drive broken
make_report "$CDRIVE/Tmp1.IMP"
rm "$DRIVE/c:"
ln -s "$E2E_TMP/nowhere" "$DRIVE/c:"
start_quorin
expect_detail "I/O error 21." \
    "enter folder $E2E_TMP/nowhere: drive C: is the link $DRIVE/c: -> $E2E_TMP/nowhere of the drive map $DRIVE: No such file or directory"
stop_quorin

# --- A map without a c: link.
case="empty map"
new_drive empty
make_report "$CDRIVE/Tmp1.IMP"
rm "$DRIVE/c:"
start_quorin
expect_detail "Invalid filename." \
    "drive C: is not mapped: the drive map $DRIVE has no link $DRIVE/c: (make it: ln -s FOLDER $DRIVE/c:)"
stop_quorin

# --- A map folder of mode 0700 that its user (nobody) cannot list: said at
# start, and as the cause of the error.
case="unreadable map"
new_drive closed
chmod 0711 "$E2E_TMP"
chmod -R a+rX "$E2E_TMP/closed"
make_report "$CDRIVE/Tmp1.IMP"
chmod a+r "$CDRIVE/Tmp1.IMP"
chmod 0700 "$DRIVE"
start_quorin setpriv --reuid=nobody --regid=nogroup --clear-groups
why="the drive map $DRIVE cannot be read: Permission denied (let its users list it: chmod a+rx $DRIVE)"
expect_detail "Invalid filename." "drive C: is not mapped: $why"
check "$case: said at start" grep -qxF "quorin: $why: no drive is mapped" "$E2E_TMP/quorin.err"
stop_quorin

# --- A map that hides another: said at every run, also one that ends well.
case="hidden map"
new_drive shown
mkdir -p "$HOME/.wine/dosdevices"
start_quorin
check_eq "$case: exit code" 0 "$(wait_exit 30)"
check_eq "$case: standard error" \
    "quorin: the drive map $DRIVE (\$QUORIN_DOSDEVICES) hides the drive map $HOME/.wine/dosdevices (~/.wine/dosdevices), which is not read" \
    "$(grep '^quorin:' "$E2E_TMP/quorin.err")"
rm -r "$HOME/.wine"

e2e_end
