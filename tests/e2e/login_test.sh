#!/usr/bin/env bash
# A print server that wants a user name and password for jobs, with the real
# program in a real X window: the password window asks for it; the right
# password typed and Enter prints the report, Escape sends nothing and the box
# says so.
#
# The scheduler checks passwords against the system's users: the test makes a
# user of its own (only when it runs as root; otherwise it says so and is
# skipped) and removes it at the end.
source "$(dirname "$0")/lib.sh"

if [ "$(id -u)" -ne 0 ] || ! command -v useradd >/dev/null; then
    echo "skipped: a user with a password can only be made by root"
    exit 77
fi
e2e_begin

user="qlogin$$"
password="senha-$$-ok"
useradd --no-create-home --no-user-group --gid nogroup --shell /usr/sbin/nologin "$user"
printf '%s:%s\n' "$user" "$password" | chpasswd

E2E_MORE_CLEANUP="userdel $user"
start_private_cupsd login

start_listener "$E2E_TMP/listener.bin"
"$CUPSD" queue "$CUPSDIR" RELATORIOS "socket://127.0.0.1:$LISTENER_PORT" >/dev/null
# Over TCP ("127.1" is a host of its own), where no peer credentials of the
# local socket stand for a login.

# print_as_user DRIVE: a report on a new drive DRIVE whose one destination is
# the queue, printed as the test's user; before is the report's stamp before
# the run, ask the password window that the scheduler's demand brings up.
print_as_user() {
    new_drive "$1"
    make_report "$CDRIVE/Tmp1.IMP"
    before=$(stamp "$CDRIVE/Tmp1.IMP")
    printf '\\\\127.1\\RELATORIOS\r\n' >"$CDRIVE/Printers.txt"
    start_quorin CUPS_USER="$user"
    ok_dialog Up Tab space
    ask=$(wait_box)
    check "$case: the password window has the focus" test -n "$ask"
}

# --- Escape in the password window: nothing is sent, the box says so.
case="login cancelled"
print_as_user cancelled
if [ -n "$ask" ]; then
    press Escape
    wait_gone "$ask" 20
fi
expect_box "File access denied: no password was given for the print server 127.1, so the report was not sent."
check "$case: nothing reached the printer" test ! -e "$E2E_TMP/listener.bin"
check_eq "$case: the report is unchanged" "$before" "$(stamp "$CDRIVE/Tmp1.IMP")"
stop_quorin

# --- The right password and Enter: the report is printed.
case="login given"
print_as_user given
if [ -n "$ask" ]; then
    xdotool type --delay 5 "$password"
    press Return
fi
check_eq "$case: exit code" 0 "$(wait_exit 60)"
wait_for 30 test -e "$E2E_TMP/listener.bin"
check_eq "$case: the printer received the converted report" "$EXPECTED" \
    "$(hex "$E2E_TMP/listener.bin" 2>/dev/null)"

e2e_end
