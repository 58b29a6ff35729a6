#!/usr/bin/env bash
# The report viewer (quorin --view) in a real X window, driven by keys: its
# title, the pages as pictures (white sheets with dark text), the page keys,
# zoom, Save as PDF, Escape, and a report that cannot be read.
source "$(dirname "$0")/lib.sh"
e2e_begin

VPID=""
e2e_stop_programs() {
    [ -n "$VPID" ] && [ ! -s "$E2E_TMP/viewer.rc" ] && stop_pid "$VPID"
    VPID=""
}

# start_viewer REPORT: the viewer on REPORT in the background; VPID is its pid,
# its exit code lands in $E2E_TMP/viewer.rc.
start_viewer() {
    rm -f "$E2E_TMP/viewer.rc" "$E2E_TMP/viewer.pid"
    (
        "$QUORIN_BIN" --view "$1" >"$E2E_TMP/viewer.out" 2>"$E2E_TMP/viewer.err" &
        echo $! >"$E2E_TMP/viewer.pid"
        wait $!
        echo $? >"$E2E_TMP/viewer.rc"
    ) &
    wait_for 10 test -s "$E2E_TMP/viewer.pid"
    VPID=$(cat "$E2E_TMP/viewer.pid")
}
viewer_exit() { # viewer_exit SECONDS: its exit code, or "running"
    if wait_for "$1" test -s "$E2E_TMP/viewer.rc"; then
        cat "$E2E_TMP/viewer.rc"
    else
        echo running
    fi
}

# shot WINDOW NAME: the window's page area (the scroll area without its
# scroll bar, between the tool bar and the status bar) as $E2E_TMP/NAME.png.
shot() {
    local w h
    read -r _ _ w h < <(window_geometry "$1")
    import -window "$1" "$E2E_TMP/full.png" 2>/dev/null
    convert "$E2E_TMP/full.png" -crop "$((w - 24))x$((h - 80))+2+40" +repage "$E2E_TMP/$2.png"
}
# sheet_width NAME: the width in pixels of the white sheets in a page area.
sheet_width() {
    convert "$E2E_TMP/$1.png" -threshold 97% -trim -format '%w' info: 2>/dev/null
}
# dark_share NAME X Y W H: the share (0-1) of dark pixels in a part of a shot.
dark_share() {
    convert "$E2E_TMP/$1.png" -crop "$4x$5+$2+$3" +repage -colorspace Gray -threshold 50% \
        -format '%[fx:1-mean]' info:
}
# same NAME1 NAME2: the two shots are the same picture.
same() { compare -metric AE "$E2E_TMP/$1.png" "$E2E_TMP/$2.png" null: 2>/dev/null; }
# shot_settled WINDOW NAME: a shot, once two in a row are the same picture.
shot_settled() {
    local i
    shot "$1" "$2.a"
    for ((i = 0; i < 50; i++)); do
        shot "$1" "$2"
        same "$2" "$2.a" && return 0
        cp "$E2E_TMP/$2.png" "$E2E_TMP/$2.a.png"
    done
    return 1
}
between() { awk -v v="$1" -v lo="$2" -v hi="$3" 'BEGIN { exit !(v >= lo && v <= hi) }'; }

# --- A report as the suite writes it (Windows-1252, ESC @, expanded title,
# condensed lines, a form feed after line 39): its name as the title, its
# pages as pictures.
mkdir -p "$E2E_TMP/spool"
{
    printf '\033@\033W1RELATORIO DE VENDAS\033W0\r\n\r\n'
    for ((i = 1; i <= 60; i++)); do
        printf '%05d Produto n\372mero %-4d %8d,00  A\347\372car & Cia\r\n' "$i" "$i" $((i * 37))
        [ "$i" -eq 39 ] && printf '\f'
    done
    printf '\f'
} >"$E2E_TMP/spool/Tmp0001.IMP"
before=$(stamp "$E2E_TMP/spool/Tmp0001.IMP")
start_viewer "$E2E_TMP/spool/Tmp0001.IMP"
win=$(wait_window '^Tmp0001\.IMP$' 30)
check "titled with the report's name" test -n "$win"
if [ -n "$win" ]; then
    wait_focus "$win" 10
    shot_settled "$win" fit
    [ -n "${E2E_SCREENSHOTS:-}" ] && cp "$E2E_TMP/full.png" "$E2E_SCREENSHOTS/viewer.png"
    fit=$(sheet_width fit)
    read -r _ _ ww _ < <(window_geometry "$win")
    check "fit width: the sheet fills the width of the window" between "$fit" $((ww - 70)) "$ww"
    # The page's text area: dark text on white, not a blank or dark sheet.
    share=$(dark_share fit 30 40 300 200)
    check "the page is white with dark text ($share dark)" between "$share" 0.02 0.4
    press ctrl+minus ctrl+minus
    wait_for 10 eval 'shot "$win" small && [ "$(sheet_width small)" -lt "$fit" ]'
    shot_settled "$win" small
    small=$(sheet_width small)
    check "zoom out twice: the sheet is 1/1.25^2 as wide ($small of $fit)" \
        between "$small" "$(awk -v f="$fit" 'BEGIN { print int(f * 0.6) }')" \
        "$(awk -v f="$fit" 'BEGIN { print int(f * 0.68) + 1 }')"
    press ctrl+plus
    shot_settled "$win" bigger
    check "zoom in: wider again" test "$(sheet_width bigger)" -gt "$small"
    press ctrl+0
    shot_settled "$win" refit
    check_eq "fit width again: as at the start" "$fit" "$(sheet_width refit)"

    # --- Save as PDF: the same pages, their text searchable.
    press ctrl+s
    dialog=$(wait_window '^Save as PDF' 20)
    check "Ctrl+S: the Save as PDF dialog" test -n "$dialog"
    if [ -n "$dialog" ]; then
        wait_focus "$dialog" 10
        press ctrl+a
        xdotool type --delay 20 "$E2E_TMP/saved.pdf"
        press Return
        wait_for 20 test -s "$E2E_TMP/saved.pdf"
        check "the PDF is written" test -s "$E2E_TMP/saved.pdf"
        pdftotext -layout "$E2E_TMP/saved.pdf" "$E2E_TMP/saved.txt" 2>/dev/null
        check "the PDF has the report's first line" grep -q 'R *E *L *A *T *O *R *I *O' "$E2E_TMP/saved.txt"
        check "the PDF has the report's lines" grep -q 'Produto número 39 ' "$E2E_TMP/saved.txt"
        check "the PDF has the report's last page" grep -q 'Produto número 60 ' "$E2E_TMP/saved.txt"
        check_eq "the PDF has the report's pages" 2 "$(pdfinfo "$E2E_TMP/saved.pdf" | awk '/^Pages:/ {print $2}')"
        wait_focus "$win" 10
    fi
    press Escape
    check_eq "Escape closes the viewer: exit code" 0 "$(viewer_exit 20)"
    check_eq "the report is unchanged" "$before" "$(stamp "$E2E_TMP/spool/Tmp0001.IMP")"
fi

# --- The page keys on a report of three pages of different lengths.
{
    for n in 1 2 3; do
        for ((i = 0; i < n * 15; i++)); do printf 'PAGINA %d LINHA %02d xxxxxxxxxxxxxxxxxxxxxxxx\r\n' "$n" "$i"; done
        [ "$n" -lt 3 ] && printf '\f'
    done
} >"$E2E_TMP/spool/Tmp0002.IMP"
start_viewer "$E2E_TMP/spool/Tmp0002.IMP"
win=$(wait_window '^Tmp0002\.IMP$' 30)
check "three pages: the viewer shows" test -n "$win"
if [ -n "$win" ]; then
    wait_focus "$win" 10
    shot_settled "$win" p1
    press Next
    shot_settled "$win" p2
    press Next
    shot_settled "$win" p3
    check "Page Down: another page" eval '! same p1 p2 && ! same p2 p3'
    press Home
    shot_settled "$win" home
    check "Home: the first page" same home p1
    press End
    shot_settled "$win" end
    check "End: the last page" same end p3
    press Prior
    shot_settled "$win" back
    check "Page Up: the page before" same back p2
    press Prior Prior
    shot_settled "$win" top
    check "Page Up on the first page: stays" same top p1
    press Escape
    check_eq "three pages: Escape, exit code" 0 "$(viewer_exit 20)"
fi

# --- The invoice form: its 24-dot logo drawn where the printer prints it,
# one inch wide at the paper corner, the name after it.
cp "$QUORIN_SOURCE_DIR/tests/pages/fixtures/fatura-logo-1252.IMP" "$E2E_TMP/spool/Tmp0003.IMP"
start_viewer "$E2E_TMP/spool/Tmp0003.IMP"
win=$(wait_window '^Tmp0003\.IMP$' 30)
check "the invoice: the viewer shows" test -n "$win"
if [ -n "$win" ]; then
    wait_focus "$win" 10
    shot_settled "$win" invoice
    # The sheet's corner in the shot and its pixels a point (A4: 595 points).
    read -r sx sy < <(convert "$E2E_TMP/invoice.png" -threshold 97% -trim \
        -format '%[fx:page.x] %[fx:page.y]' info: 2>/dev/null)
    k=$(awk -v w="$(sheet_width invoice)" 'BEGIN { print w / 595 }')
    box() { # box X Y W H in points on the sheet: the pixels' geometry
        awk -v k="$k" -v sx="$sx" -v sy="$sy" -v x="$1" -v y="$2" -v w="$3" -v h="$4" \
            'BEGIN { printf "%d %d %d %d", sx + x * k, sy + y * k, w * k + 1, h * k + 1 }'
    }
    # The logo's band (1 inch from the corner a quarter inch in, 9.6 points
    # high) is largely dark; the paper under it, left of the next line, white.
    # shellcheck disable=SC2046
    logo=$(dark_share invoice $(box 24 19 60 7))
    # shellcheck disable=SC2046
    under=$(dark_share invoice $(box 18 30 32 12))
    check "the logo is drawn ($logo dark)" between "$logo" 0.3 1
    check "nothing under the logo ($under dark)" between "$under" 0 0.02
    press Escape
    check_eq "the invoice: Escape, exit code" 0 "$(viewer_exit 20)"
fi

# --- A report that cannot be read: the error box, then exit code 1.
start_viewer "$E2E_TMP/spool/Tmp9999.IMP"
box=$(wait_box quorin)
check "missing report: the error box" test -n "$box"
if [ -n "$box" ]; then
    check "missing report: File not found." grep -qx 'File not found\.' <<<"$(box_text)"
    press Return
fi
check_eq "missing report: exit code 1" 1 "$(viewer_exit 20)"

# --- Usage errors need no display.
"$QUORIN_BIN" --view >"$E2E_TMP/usage.out" 2>&1
check_eq "--view without a report: exit code" 1 $?
check_eq "--view without a report: says so" \
    "quorin: missing operand after '--view'|Try 'quorin --help' for more information." \
    "$(paste -sd'|' "$E2E_TMP/usage.out")"

"$QUORIN_BIN" --view "$E2E_TMP/spool/Tmp0001.IMP" --pins 7 >"$E2E_TMP/usage.out" 2>&1
check_eq "--pins 7: exit code" 1 $?
check_eq "--pins 7: says so" \
    "quorin: invalid pins '7' (9 or 24)" \
    "$(paste -sd'|' "$E2E_TMP/usage.out")"

e2e_end
