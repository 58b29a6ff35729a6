#!/usr/bin/env bash
# Names as Windows reads them, with the real program in a real X window: map
# links into /dev however they are written, a destination file outside the
# drives, names Windows cannot create, the namespaces "\\?\" and "\\.\", a
# shared printer written with extra backslashes, a printer list saved with a
# byte-order mark, and a pointer line padded with NULs.
source "$(dirname "$0")/lib.sh"
e2e_begin

# Names of this run's own outside the scratch folder (in /dev and /dev/shm),
# removed at the end whatever happened.
tag="quorin-e2e-$$-$RANDOM"
outside=("/dev/$tag-lp0" "/dev/shm/$tag" "/dev/$tag-chain")
e2e_stop_programs() {
    stop_quorin
    rm -f "${outside[@]}"
}

# print_to LINE: a drive with a report and C:\Printers.txt holding LINE alone.
print_to() {
    new_drive "$1"
    make_report "$CDRIVE/Tmp1.IMP"
    printf '%s\r\n' "$2" >"$CDRIVE/Printers.txt"
}

# --- A map link into /dev written relative to the map folder, and one that
# goes there through a link elsewhere: with the device absent, "File not
# found." and nothing is created in /dev (root could create any file there).
case="relative link into /dev, device absent"
new_drive devrel
make_report "$CDRIVE/Tmp1.IMP"
ln -s "$(realpath --relative-to="$DRIVE" /dev)/$tag-lp0" "$DRIVE/lpt1"
printf 'LPT1\r\n' >"$CDRIVE/Printers.txt"
start_quorin
ok_dialog Up Tab space
expect_box "File not found."
check "$case: nothing was created in /dev" test ! -e "/dev/$tag-lp0"
check "$case: standard error names the device" grep -q "/dev/$tag-lp0" "$E2E_TMP/quorin.err"
stop_quorin

case="chain of links into /dev, device absent"
new_drive devchain
make_report "$CDRIVE/Tmp1.IMP"
ln -s "/dev/$tag-chain" "$E2E_TMP/devchain/run-x"
ln -s "$E2E_TMP/devchain/run-x" "$DRIVE/lpt1"
printf 'LPT1\r\n' >"$CDRIVE/Printers.txt"
start_quorin
ok_dialog Up Tab space
expect_box "File not found."
check "$case: nothing was created in /dev" test ! -e "/dev/$tag-chain"
stop_quorin

# --- A destination that is a regular file under /dev (shared memory): emptied
# first, so nothing of the longer report before it is left.
case="regular file under /dev/shm"
new_drive shm
make_report "$CDRIVE/Tmp1.IMP"
head -c 5000 /dev/zero | tr '\0' 'X' >"/dev/shm/$tag"
ln -s "/dev/shm/$tag" "$DRIVE/lpt1"
printf 'LPT1\r\n' >"$CDRIVE/Printers.txt"
start_quorin
ok_dialog Up Tab space
check_eq "$case: exit code" 0 "$(wait_exit 30)"
check_eq "$case: the file holds the report alone" "$EXPECTED" "$(hex "/dev/shm/$tag")"

# --- Names Windows cannot create: its error, and nothing is created or
# changed. Each name is the only line of the printer list.
names=('   ' '...' 'C:\SAIDA\ . ' 'C:\SAIDA\tb.txt\' 'C:\SAIDA\LPT1\')
for i in "${!names[@]}"; do
    case="destination [${names[$i]}]"
    print_to "bad$i" "${names[$i]}"
    mkdir "$CDRIVE/SAIDA"
    printf 'keep' >"$CDRIVE/SAIDA/tb.txt"
    ln -s "$CDRIVE/lpt1.txt" "$DRIVE/lpt1"
    before=$(cd "$CDRIVE" && find . | sort)
    start_quorin
    ok_dialog Up Tab space
    expect_box "I/O error 123."
    check_eq "$case: nothing was created" "$before" "$(cd "$CDRIVE" && find . | sort)"
    check_eq "$case: the file keeps its text" "keep" "$(cat "$CDRIVE/SAIDA/tb.txt")"
    stop_quorin
done

# --- The namespaces name the same file as the plain name.
n=0
for name in '\\?\C:\SAIDA\q.txt' '\\.\C:\SAIDA\x.txt'; do
    case="destination $name"
    n=$((n + 1))
    print_to "ns$n" "$name"
    mkdir "$CDRIVE/SAIDA"
    file="$CDRIVE/SAIDA/${name: -5}"
    start_quorin
    ok_dialog Up Tab space
    check_eq "$case: exit code" 0 "$(wait_exit 30)"
    check_eq "$case: the file holds the report" "$EXPECTED" "$(hex "$file" 2>/dev/null)"
done

# --- A printer list saved as UTF-8 with its byte-order mark: the entry reads
# LPT1 and reaches the port; no file is named after the mark.
case="printer list with a byte-order mark"
new_drive bom
make_report "$CDRIVE/Tmp1.IMP"
ln -s "$CDRIVE/lpt1.txt" "$DRIVE/lpt1"
printf '\xef\xbb\xbfLPT1\r\n' >"$CDRIVE/Printers.txt"
start_quorin
ok_dialog Up Tab space
check_eq "$case: exit code" 0 "$(wait_exit 30)"
check_eq "$case: LPT1 received the report" "$EXPECTED" "$(hex "$CDRIVE/lpt1.txt" 2>/dev/null)"
check_eq "$case: no stray file" "" \
    "$(find "$CDRIVE" -mindepth 1 -maxdepth 1 ! -name Tmp1.IMP ! -name Printers.txt ! -name lpt1.txt)"

# --- A pointer line padded with NULs: the first NUL ends the folder's name.
case="pointer line padded with NULs"
new_drive nul
mkdir "$CDRIVE/SPOOL"
make_report "$CDRIVE/SPOOL/Tmp1.IMP"
printf 'C:\\SPOOL\0\0\0\0\0\0\r\n' >"$CDRIVE/QuoRin.txt"
ln -s "$CDRIVE/lpt1.txt" "$DRIVE/lpt1"
printf 'LPT1\r\n' >"$CDRIVE/Printers.txt"
start_quorin
ok_dialog Up Tab space
check_eq "$case: exit code" 0 "$(wait_exit 30)"
check_eq "$case: LPT1 received the report" "$EXPECTED" "$(hex "$CDRIVE/lpt1.txt" 2>/dev/null)"

# --- A shared printer written with a doubled or a final backslash is the
# same queue as \\localhost\Q.
start_private_cupsd
n=0
for name in '\\localhost\\Q' '\\localhost\Q\'; do
    case="shared printer $name"
    n=$((n + 1))
    print_to "share$n" "$name"
    rm -f "$E2E_TMP/q.bin"
    start_listener "$E2E_TMP/q.bin"
    "$CUPSD" queue "$CUPSDIR" Q "socket://127.0.0.1:${LISTENER_PORT}" >/dev/null
    start_quorin
    ok_dialog Up Tab space
    check_eq "$case: exit code" 0 "$(wait_exit 30)"
    wait_for 30 test -e "$E2E_TMP/q.bin"
    check_eq "$case: the queue received the report" "$EXPECTED" "$(hex "$E2E_TMP/q.bin" 2>/dev/null)"
done

e2e_end
