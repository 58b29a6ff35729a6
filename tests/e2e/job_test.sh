#!/usr/bin/env bash
# The whole job in a real X window, driven by keys only: the destination
# chosen in "Tipo de Impressão" receives the report, or the desktop's viewer
# opens it.
source "$(dirname "$0")/lib.sh"
e2e_begin


# --- 1. Two file destinations from C:\Printers.txt; Up picks the second.
new_drive files
mkdir -p "$CDRIVE/RODEDOROD" "$CDRIVE/SAIDA"
make_report "$CDRIVE/RODEDOROD/Tmp0001.IMP"
printf 'old\r\n' >"$CDRIVE/RODEDOROD/Tmp0000.IMP"
before=$(stamp "$CDRIVE/RODEDOROD/Tmp0001.IMP")
printf 'C:\\SAIDA\\um.txt\r\nC:\\SAIDA\\dois.txt\r\n' >"$CDRIVE/Printers.txt"
ln -s "$CDRIVE/SAIDA/lpt1.txt" "$DRIVE/lpt1"
start_quorin
dialog=$(wait_dialog)
check "file destinations: the dialog has the focus" test -n "$dialog"
if [ -n "$dialog" ]; then
    # The destinations come from the file: nothing asks CUPS, whose client
    # library is then never loaded.
    check "file destinations: the CUPS library is not loaded" \
        eval '! grep -q "/libcups\.so" "/proc/$QPID/maps"'
    # The designed bounds are the window as the user sees it, frame included.
    geometry=$(wait_outer_geometry "$dialog" "219 163 375 266" 5)
    check_eq "file destinations: the dialog at its designed place" "219 163" "$(cut -d' ' -f1,2 <<<"$geometry")"
    check_eq "file destinations: the dialog of its designed outer size" "375 266" "$(cut -d' ' -f3,4 <<<"$geometry")"
    import -window "$dialog" "$E2E_TMP/dialog.png" 2>/dev/null
    [ -n "${E2E_SCREENSHOTS:-}" ] && cp "$E2E_TMP/dialog.png" "$E2E_SCREENSHOTS/tipoimpr.png"
    press Up Tab space
fi
check_eq "file destinations: exit code" 0 "$(wait_exit 30)"
check_eq "file destinations: the second file holds the converted report" "$EXPECTED" \
    "$(hex "$CDRIVE/SAIDA/dois.txt" 2>/dev/null)"
check "file destinations: the first file was not opened" test ! -e "$CDRIVE/SAIDA/um.txt"
check "file destinations: LPT1 was not opened" test ! -e "$CDRIVE/SAIDA/lpt1.txt"
check_eq "file destinations: the spool file is unchanged" "$before" "$(stamp "$CDRIVE/RODEDOROD/Tmp0001.IMP")"

# --- 1b. The dialog closed by the window system (its close box under a window
# manager, WM_DELETE_WINDOW) after the user moved to the first entry: nothing
# is chosen, nothing is written or opened, the program ends with 0.
new_drive closed
mkdir -p "$CDRIVE/SAIDA"
make_report "$CDRIVE/Tmp0001.IMP"
before=$(stamp "$CDRIVE/Tmp0001.IMP")
printf 'C:\\SAIDA\\um.txt\r\nC:\\SAIDA\\dois.txt\r\n' >"$CDRIVE/Printers.txt"
ln -s "$CDRIVE/SAIDA/lpt1.txt" "$DRIVE/lpt1"
start_quorin
dialog=$(wait_dialog)
check "closed dialog: the dialog has the focus" test -n "$dialog"
if [ -n "$dialog" ]; then
    press Up
    close_window "$dialog"
fi
check_eq "closed dialog: exit code" 0 "$(wait_exit 30)"
check_eq "closed dialog: nothing written anywhere" "" "$(ls "$CDRIVE/SAIDA")"
check_eq "closed dialog: the spool file is unchanged" "$before" "$(stamp "$CDRIVE/Tmp0001.IMP")"

# --- 1c. Scaled by the user (QT_SCALE_FACTOR 1.5): the dialog's outer bounds,
# frame included, are the design's scaled, under a window manager too; OK
# still prints.
new_drive scaled
mkdir -p "$CDRIVE/SAIDA"
make_report "$CDRIVE/Tmp0001.IMP"
printf 'C:\\SAIDA\\um.txt\r\n' >"$CDRIVE/Printers.txt"
start_quorin QT_SCALE_FACTOR=1.5
dialog=$(wait_dialog)
check "scaled: the dialog has the focus" test -n "$dialog"
if [ -n "$dialog" ]; then
    # 219, 163, 375 x 266 times 1.5, within the rounding of each edge.
    near() { # near "X Y W H" "X Y W H": each within 2 pixels
        awk -v a="$1" -v b="$2" 'BEGIN { split(a, p); split(b, q)
            for (i = 1; i <= 4; i++) if (p[i] - q[i] > 2 || q[i] - p[i] > 2) exit 1 }'
    }
    geometry=""
    wait_for 5 eval 'geometry=$(outer_geometry "$dialog"); near "$geometry" "328 244 562 399"'
    check_eq "scaled: the dialog's outer bounds are the design's times 1.5" "328 244 562 399 (2 px)" \
        "$(near "$geometry" "328 244 562 399" && echo "328 244 562 399 (2 px)" || echo "$geometry")"
    press Up Tab space
fi
check_eq "scaled: exit code" 0 "$(wait_exit 30)"
check_eq "scaled: the file holds the converted report" "$EXPECTED" "$(hex "$CDRIVE/SAIDA/um.txt" 2>/dev/null)"

# --- 1d. Which report is taken: the word sort passes over the hyphen
# (Tmp-9.IMP after Tmp5.IMP), and a hidden report as Samba marks it today
# (an empty text, then a version 5 block with the hidden bit) is left out.
new_drive which
mkdir -p "$CDRIVE/SAIDA"
printf 'cinco\r\n' >"$CDRIVE/Tmp5.IMP"
make_report "$CDRIVE/Tmp-9.IMP"
printf 'oculto\r\n' >"$CDRIVE/Tmp99.IMP"
# Samba's own bytes for it (ndr_pack of xattr.DOSATTRIB, version 5, hidden
# and archive: tests/platform/fixtures/dosattrib/v5-hidden-archive.bin).
setfattr -n user.DOSATTRIB -v "0x$(od -An -v -tx1 "$QUORIN_SOURCE_DIR/tests/platform/fixtures/dosattrib/v5-hidden-archive.bin" | tr -d ' \n')" \
    "$CDRIVE/Tmp99.IMP"
check "which report: the hidden mark is set" \
    eval 'getfattr -n user.DOSATTRIB "$CDRIVE/Tmp99.IMP" >/dev/null 2>&1'
printf 'C:\\SAIDA\\um.txt\r\n' >"$CDRIVE/Printers.txt"
start_quorin
dialog=$(wait_dialog)
check "which report: the dialog has the focus" test -n "$dialog"
[ -n "$dialog" ] && press Up Tab space
check_eq "which report: exit code" 0 "$(wait_exit 30)"
check_eq "which report: Tmp-9.IMP was printed" "$EXPECTED" "$(hex "$CDRIVE/SAIDA/um.txt" 2>/dev/null)"

# --- 2. OK at once: "VISUALIZAR" starts the desktop's viewer, nothing else.
new_drive viewer
mkdir -p "$CDRIVE/spool" "$CDRIVE/SAIDA"
printf 'C:\\spool\r\n' >"$CDRIVE/QuoRin.txt"
# A report for a dot-matrix printer: ESC @, SI, DC2 and a form feed.
printf '\033@\017RELATORIO\r\n\022linha 1\r\n\f' >"$CDRIVE/spool/Tmp0002.IMP"
printf 'C:\\SAIDA\\um.txt\r\n' >"$CDRIVE/Printers.txt"
ln -s "$CDRIVE/SAIDA/lpt1.txt" "$DRIVE/lpt1"
use_recording_viewer
start_quorin
dialog=$(wait_dialog)
check "viewer: the dialog has the focus" test -n "$dialog"
if [ -n "$dialog" ]; then
    press Tab space
fi
check_eq "viewer: exit code" 0 "$(wait_exit 40)"
wait_for 15 test -s "$E2E_TMP/viewer.pid"
viewer=$(cat "$E2E_TMP/viewer.pid" 2>/dev/null)
check "viewer: the program ended without waiting for the viewer" \
    eval '[ -n "$viewer" ] && kill -0 "$viewer" 2>/dev/null'
check_eq "viewer: started with the bare name in the spool folder" "Tmp0002.IMP|$CDRIVE/spool" \
    "$(cat "$E2E_TMP/viewer.log" 2>/dev/null)"
check "viewer: no device was opened" test ! -e "$CDRIVE/SAIDA/lpt1.txt" -a ! -e "$CDRIVE/SAIDA/um.txt"
[ -n "$viewer" ] && stop_pid "$viewer" && rm -f "$E2E_TMP/viewer.pid"

# The printing cases use a scheduler of their own.
start_private_cupsd

# --- 3. No printer list file: the scheduler's default raw queue is offered as
# "QUEUE on \\localhost\QUEUE" and receives the report as a raw job.
# The raw printer listens on a port the system picks and tells it.
start_listener "$E2E_TMP/listener.bin"
"$CUPSD" queue "$CUPSDIR" RELATORIOS "socket://127.0.0.1:$LISTENER_PORT" >/dev/null
"$CUPSD" default "$CUPSDIR" RELATORIOS >/dev/null
new_drive cups
make_report "$CDRIVE/Tmp0003.IMP"
ln -s "$CDRIVE/lpt1.txt" "$DRIVE/lpt1"
start_quorin
dialog=$(wait_dialog)
check "shared printer: the dialog has the focus" test -n "$dialog"
if [ -n "$dialog" ]; then
    check "shared printer: the CUPS library is loaded for the printer list" \
        grep -q '/libcups\.so' "/proc/$QPID/maps"
    press Up Tab space
fi
check_eq "shared printer: exit code" 0 "$(wait_exit 30)"
# The job is complete once the listener saw the sender close.
wait_for 30 test -e "$E2E_TMP/listener.bin"
check_eq "shared printer: the listener received the converted report" "$EXPECTED" \
    "$(hex "$E2E_TMP/listener.bin" 2>/dev/null)"
check "shared printer: LPT1 was not opened" test ! -e "$CDRIVE/lpt1.txt"
"$CUPSD" remove "$CUPSDIR" RELATORIOS >/dev/null

# --- 4. No printer list file and no printer: the error box, then the dialog
# with empty lists; OK sends the report to LPT1.
new_drive noprinter
make_report "$CDRIVE/Tmp0004.IMP"
ln -s "$CDRIVE/lpt1.txt" "$DRIVE/lpt1"
start_quorin
box=$(wait_window '^quorin$' 30)
check "no printer: the error box appears" test -n "$box"
if [ -n "$box" ]; then
    wait_focus "$box" 10
    check "no printer: it says there is no default printer" \
        grep -qx 'There is no default printer currently selected.' <<<"$(box_text)"
    press Return
fi
dialog=$(wait_dialog)
check "no printer: the dialog follows" test -n "$dialog"
if [ -n "$dialog" ]; then
    press Tab space
fi
check_eq "no printer: exit code" 0 "$(wait_exit 30)"
check_eq "no printer: LPT1 received the converted report" "$EXPECTED" "$(hex "$CDRIVE/lpt1.txt" 2>/dev/null)"

# --- 5. The scheduler gone between the dialog and Enter: the box says that
# the print server does not answer, naming it, and nothing is printed.
case="scheduler gone"
"$CUPSD" queue "$CUPSDIR" RELATORIOS "socket://127.0.0.1:$LISTENER_PORT" >/dev/null
"$CUPSD" default "$CUPSDIR" RELATORIOS >/dev/null
new_drive gone
make_report "$CDRIVE/Tmp0005.IMP"
ln -s "$CDRIVE/lpt1.txt" "$DRIVE/lpt1"
start_quorin
dialog=$(wait_dialog)
check "$case: the dialog has the focus" test -n "$dialog"
"$CUPSD" stop "$CUPSDIR" >/dev/null
[ -n "$dialog" ] && press Up Tab space
expect_box "I/O error 53: the print server localhost does not answer."
check "$case: LPT1 was not opened" test ! -e "$CDRIVE/lpt1.txt"
stop_quorin

e2e_end
