#!/usr/bin/env bash
# Destinations and inputs that are not what they seem, with the real program
# in a real X window: the spool file named as its own destination, a share
# mapped to a file that does not exist yet, CUPS queues whose names the
# destination list cannot carry whole, a port that is a FIFO nobody reads,
# suite files that are FIFOs or endless devices, network names that climb out
# of the map, and a program planted beside the reports.
source "$(dirname "$0")/lib.sh"
e2e_begin

# --- The spool file as its own destination: refused as a sharing violation,
# every byte of it kept.
case="spool file as destination"
new_drive itself
make_report "$CDRIVE/Tmp1.IMP"
before=$(stamp "$CDRIVE/Tmp1.IMP")
printf 'Tmp1.IMP\r\n' >"$CDRIVE/Printers.txt"
start_quorin
ok_dialog Up Tab space
expect_box "I/O error 32."
check_eq "$case: the spool file keeps every byte" "$before" "$(stamp "$CDRIVE/Tmp1.IMP")"
stop_quorin

# --- A share of the map linked to a file that does not exist yet: the file
# is the destination, created there (no print job to a host named SRV).
case="share to a file not there yet"
new_drive later
make_report "$CDRIVE/Tmp1.IMP"
mkdir -p "$DRIVE/unc/SRV"
ln -s "$CDRIVE/queue.prn" "$DRIVE/unc/SRV/Q"
printf '\\\\SRV\\Q\r\n' >"$CDRIVE/Printers.txt"
start_quorin CUPS_SERVER=/nonexistent/cups.sock
ok_dialog Up Tab space
check_eq "$case: exit code" 0 "$(wait_exit 30)"
check_eq "$case: the file holds the converted report" "$EXPECTED" "$(hex "$CDRIVE/queue.prn" 2>/dev/null)"

# --- A port that is a FIFO nobody reads: an error at once, no hang.
case="FIFO port"
new_drive fifo
make_report "$CDRIVE/Tmp1.IMP"
before=$(stamp "$CDRIVE/Tmp1.IMP")
mkfifo "$CDRIVE/port"
ln -s "$CDRIVE/port" "$DRIVE/lpt1"
printf 'LPT1\r\n' >"$CDRIVE/Printers.txt"
start_quorin
ok_dialog Up Tab space
expect_box "I/O error 21."
check_eq "$case: the spool file is unchanged" "$before" "$(stamp "$CDRIVE/Tmp1.IMP")"
stop_quorin

# --- The suite's files are no files: C:\QuoRin.txt a FIFO that nobody
# writes, C:\Printers.txt a link to a device that never ends. Both count as
# absent: C:\RODEDOROD is the spool folder, the list comes from the printers
# (none here), and the report goes to LPT1.
case="FIFO and endless device as the suite's files"
new_drive notfiles
mkdir -p "$CDRIVE/RODEDOROD"
make_report "$CDRIVE/RODEDOROD/Tmp1.IMP"
mkfifo "$CDRIVE/QuoRin.txt"
ln -s /dev/zero "$CDRIVE/Printers.txt"
ln -s "$CDRIVE/lpt1.txt" "$DRIVE/lpt1"
start_quorin CUPS_SERVER=/nonexistent/cups.sock
box=$(wait_box)
check "$case: the printers are asked (their error box)" test -n "$box"
[ -n "$box" ] && press Return && wait_gone "$box" 20
ok_dialog Tab space
check_eq "$case: exit code" 0 "$(wait_exit 30)"
check_eq "$case: LPT1 received the converted report" "$EXPECTED" "$(hex "$CDRIVE/lpt1.txt" 2>/dev/null)"

# --- Network names that climb out of the map: a bad network path, nothing
# written anywhere outside the drives.
case="network name with .."
new_drive climb
make_report "$CDRIVE/Tmp1.IMP"
printf '\\\\..\\..\\escaped.txt\r\n' >"$CDRIVE/Printers.txt"
start_quorin CUPS_SERVER=/nonexistent/cups.sock
ok_dialog Up Tab space
expect_box "I/O error 53."
check_eq "$case: nothing written outside the drive" "" "$(find "$E2E_TMP" -name escaped.txt)"
stop_quorin

# --- A program named xdg-open planted beside the reports, with an empty
# entry (the current directory) first in PATH: the system's opener starts
# the viewer, the planted one never runs.
case="planted opener"
new_drive planted
make_report "$CDRIVE/Tmp1.IMP"
cat >"$CDRIVE/xdg-open" <<PLANTED
#!/bin/sh
touch "$E2E_TMP/planted-ran"
PLANTED
chmod +x "$CDRIVE/xdg-open"
printf 'LPT1\r\n' >"$CDRIVE/Printers.txt"
use_recording_viewer
start_quorin PATH=":$PATH"
ok_dialog Tab space
check_eq "$case: exit code" 0 "$(wait_exit 30)"
wait_for 20 test -s "$E2E_TMP/viewer.log"
check_eq "$case: the system's opener started the viewer" "Tmp1.IMP|$CDRIVE" \
    "$(cat "$E2E_TMP/viewer.log" 2>/dev/null)"
check "$case: the planted program did not run" test ! -e "$E2E_TMP/planted-ran"
stop_viewer

# --- CUPS queues whose shared-printer path the destination list cannot carry
# whole: two queues sharing a 38-character prefix, a 100-character name, a
# name with a colon. Each entry prints on its own queue only.
start_private_cupsd
prefix=Relatorios_Financeiros_Filial_Sao_Paul
queues=("$prefix" "${prefix}o_Centro" "$(printf 'R%.0s' $(seq 100))" "a:b")
ports=()
for i in "${!queues[@]}"; do
    start_listener "$E2E_TMP/queue$i.bin"
    ports+=("$LISTENER_PORT")
    "$CUPSD" queue "$CUPSDIR" "${queues[$i]}" "socket://127.0.0.1:${LISTENER_PORT}" >/dev/null
done
"$CUPSD" default "$CUPSDIR" "$prefix" >/dev/null
# The list is in the scheduler's order of names, letter case ignored;
# "VISUALIZAR" last and preselected. Up n times from it picks entry (count - n).
mapfile -t sorted < <(printf '%s\n' "${queues[@]}" | LC_ALL=C sort -f)
for target in 1 2 3; do
    name=${queues[$target]}
    case="queue ${name:0:20}... (${#name} characters)"
    new_drive "cups$target"
    printf 'report for queue %s\r\n' "$target" >"$CDRIVE/Tmp1.IMP"
    ln -s "$CDRIVE/lpt1.txt" "$DRIVE/lpt1"
    position=0
    for i in "${!sorted[@]}"; do [ "${sorted[$i]}" == "$name" ] && position=$i; done
    ups=()
    for _ in $(seq $((${#sorted[@]} - position))); do ups+=(Up); done
    received_before=$(ls "$E2E_TMP"/queue*.bin 2>/dev/null | wc -l)
    start_quorin
    ok_dialog "${ups[@]}" Tab space
    check_eq "$case: exit code" 0 "$(wait_exit 30)"
    wait_for 30 test -e "$E2E_TMP/queue$target.bin"
    check_eq "$case: its own queue received the report" "report for queue $target" \
        "$(tr -d '\r\n' <"$E2E_TMP/queue$target.bin" 2>/dev/null)"
    check_eq "$case: no other queue received anything" $((received_before + 1)) \
        "$(ls "$E2E_TMP"/queue*.bin 2>/dev/null | wc -l)"
    check "$case: LPT1 was not opened" test ! -e "$CDRIVE/lpt1.txt"
done

e2e_end
