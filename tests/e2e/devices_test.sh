#!/usr/bin/env bash
# Ports and files shared with others, with the real program in a real X
# window: a port that is a local print service listening on a UNIX socket, a
# read-only file, a file another program is writing, and a printer port the
# user may not write (the program runs as the user nobody, outside group lp).
source "$(dirname "$0")/lib.sh"
e2e_begin

# --- A port mapped to a listening UNIX stream socket: the report streams to
# the service listening there.
case="socket port"
new_drive socket
make_report "$CDRIVE/Tmp1.IMP"
start_listener "$E2E_TMP/socket/received.bin" "$E2E_TMP/socket/print.sock"
ln -s "$E2E_TMP/socket/print.sock" "$DRIVE/lpt1"
printf 'LPT1\r\n' >"$CDRIVE/Printers.txt"
start_quorin
ok_dialog Up Tab space
check_eq "$case: exit code" 0 "$(wait_exit 30)"
wait_for 20 test -e "$E2E_TMP/socket/received.bin"
check_eq "$case: the service received the converted report" "$EXPECTED" \
    "$(hex "$E2E_TMP/socket/received.bin" 2>/dev/null)"

# --- A read-only destination, by its permissions and by its DOS attribute
# (root, who may write anything, runs these): refused, every byte kept.
for how in permissions attribute; do
    case="read-only file ($how)"
    new_drive "readonly-$how"
    make_report "$CDRIVE/Tmp1.IMP"
    printf 'an older report\r\n' >"$CDRIVE/out.prn"
    if [ "$how" = permissions ]; then
        chmod 0444 "$CDRIVE/out.prn"
    else
        setfattr -n user.DOSATTRIB -v '"0x21"' "$CDRIVE/out.prn" # the text 0x21
    fi
    before=$(stamp "$CDRIVE/out.prn")
    ln -s "$CDRIVE/out.prn" "$DRIVE/lpt1"
    printf 'LPT1\r\n' >"$CDRIVE/Printers.txt"
    start_quorin
    ok_dialog Up Tab space
    expect_box "File access denied."
    check_eq "$case: the file keeps every byte" "$before" "$(stamp "$CDRIVE/out.prn")"
    stop_quorin
done

# --- A file that another program is writing (it holds the file's lock, as
# a second run of this program does while it prints there): a sharing
# violation, and nothing written into it.
case="file another program writes"
new_drive held
make_report "$CDRIVE/Tmp1.IMP"
: >"$CDRIVE/out.prn"
mkfifo "$E2E_TMP/held/release"
# One shell process holds the lock on its open file until it is released.
(
    exec 9>>"$CDRIVE/out.prn"
    flock -x 9
    read -r _ <"$E2E_TMP/held/release"
) &
E2E_PIDS+=("$!")
wait_for 10 bash -c '! flock -n "$1" true' _ "$CDRIVE/out.prn"
ln -s "$CDRIVE/out.prn" "$DRIVE/lpt1"
printf 'LPT1\r\n' >"$CDRIVE/Printers.txt"
start_quorin
ok_dialog Up Tab space
expect_box "I/O error 32."
check_eq "$case: nothing written" 0 "$(stat -c %s "$CDRIVE/out.prn")"
stop_quorin
echo >"$E2E_TMP/held/release" # the other program finishes
wait_for 10 flock -n "$CDRIVE/out.prn" true
start_quorin
ok_dialog Up Tab space
check_eq "$case: once it is done, exit code" 0 "$(wait_exit 30)"
check_eq "$case: once it is done, the file holds the report" "$EXPECTED" "$(hex "$CDRIVE/out.prn")"

# --- A printer port that the user may not write: a device node of group lp,
# the program run as nobody. The box keeps the Windows text; its detail area
# names the device, its group and the fix, and standard error gets that
# detail once, beside the box's text.
case="port refused to a user outside group lp"
new_drive refused
chmod 0711 "$E2E_TMP"
chmod -R a+rX "$E2E_TMP/refused"
make_report "$CDRIVE/Tmp1.IMP"
mkdir -p "$E2E_TMP/refused/dev"
chmod 0755 "$E2E_TMP/refused/dev"
mknod "$E2E_TMP/refused/dev/lp0" c 1 3 # the null device, under another name
chown root:lp "$E2E_TMP/refused/dev/lp0"
chmod 0660 "$E2E_TMP/refused/dev/lp0"
ln -s "$E2E_TMP/refused/dev/lp0" "$DRIVE/lpt1"
printf 'LPT1\r\n' >"$CDRIVE/Printers.txt"
chmod a+r "$CDRIVE/Printers.txt" "$CDRIVE/Tmp1.IMP"
start_quorin setpriv --reuid=nobody --regid=nogroup --clear-groups
ok_dialog Up Tab space
fix="open for writing $E2E_TMP/refused/dev/lp0: Permission denied; the device (crw-rw---- root:lp) belongs to group lp, which the user nobody is not in: add the user to it (sudo adduser nobody lp) and log in again"
box=$(wait_box)
check "$case: the error box appears" test -n "$box"
if [ -n "$box" ]; then
    copied=$(box_text)
    check_eq "$case: the box says" "File access denied." "$(sed -n 4p <<<"$copied")"
    check_eq "$case: the box's detail names the device, its group and the fix" \
        "$fix" "$(sed -n 8p <<<"$copied")"
    press Return
    wait_gone "$box" 20
fi
check_eq "$case: standard error has the detail once, beside the box's text" \
    "quorin: File access denied. ($fix)" "$(grep -F 'lp0' "$E2E_TMP/quorin.err")"
stop_quorin

e2e_end
