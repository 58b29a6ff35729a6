#!/usr/bin/env bash
# The report viewer (quorin --view) in a real X window, driven by keys: its
# title, X class and icon, the pages as pictures (white sheets with dark
# text), the page keys, go to page, zoom (keys and Ctrl+wheel), find and
# copy, the character set and what is remembered of it and of the size, the
# last page of a long report at the largest zoom, Print, Save as PDF, the
# closing keys, and a report that cannot be read.
source "$(dirname "$0")/lib.sh"
e2e_begin
# No print scheduler: the system's default queue never leaks in.
export CUPS_SERVER="$E2E_TMP/no-scheduler.sock"

VPID=""
e2e_stop_programs() {
    [ -n "$VPID" ] && [ ! -s "$E2E_TMP/viewer.rc" ] && stop_pid "$VPID"
    VPID=""
}

# start_viewer REPORT [ARGUMENT...]: the viewer on REPORT in the background;
# VPID is its pid, its exit code lands in $E2E_TMP/viewer.rc.
start_viewer() {
    rm -f "$E2E_TMP/viewer.rc" "$E2E_TMP/viewer.pid"
    (
        "$QUORIN_BIN" --view "$@" >"$E2E_TMP/viewer.out" 2>"$E2E_TMP/viewer.err" &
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
# scroll bar, between the menu and tool bars and the status bar) as
# $E2E_TMP/NAME.png.
shot() {
    local w h
    read -r _ _ w h < <(window_geometry "$1")
    import -window "$1" "$E2E_TMP/full.png" 2>/dev/null
    convert "$E2E_TMP/full.png" -crop "$((w - 24))x$((h - 90))+2+60" +repage "$E2E_TMP/$2.png"
}
# title WINDOW: the window's title.
title() { xdotool getwindowname "$1" 2>/dev/null; }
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
win=$(wait_window '^Tmp0001\.IMP — page 1 of 2$' 30)
check "titled with the report's name, the page and the pages" test -n "$win"
if [ -n "$win" ]; then
    wait_focus "$win" 10
    check_eq "its X class is the desktop entry's StartupWMClass" \
        'WM_CLASS(STRING) = "quorin-viewer", "quorin-viewer"' "$(xprop -id "$win" WM_CLASS)"
    check "StartupWMClass in the desktop entry" \
        grep -qx 'StartupWMClass=quorin-viewer' "$QUORIN_SOURCE_DIR/packaging/quorin-viewer.desktop"
    check "it has an icon" eval "xprop -id $win -f _NET_WM_ICON 32c _NET_WM_ICON | grep -q '= 256, 256, '"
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
win=$(wait_window '^Tmp0002\.IMP — page 1 of 3$' 30)
check "three pages: the viewer shows" test -n "$win"
if [ -n "$win" ]; then
    wait_focus "$win" 10
    shot_settled "$win" p1
    press Next
    shot_settled "$win" p2
    check_eq "Page Down: the title says page 2" "Tmp0002.IMP — page 2 of 3" "$(title "$win")"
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

    # A drag along the first line selects it; Ctrl+C copies it.
    read -r tx ty < <(convert "$E2E_TMP/top.png" -colorspace Gray -threshold 50% -negate -trim \
        -format '%X %Y' info: | tr -d '+' | tr ' ' '\n' | paste -sd' ')
    ty=$((ty + 60 + 5))
    xdotool mousemove --window "$win" $((tx + 2 - 6)) "$ty" mousedown 1 \
        mousemove --window "$win" $((tx + 300)) "$ty" mousemove --window "$win" 740 "$ty" mouseup 1
    press ctrl+c
    wait_for 10 eval '[ "$(xclip -o -selection clipboard 2>/dev/null)" = "PAGINA 1 LINHA 00 xxxxxxxxxxxxxxxxxxxxxxxx" ]'
    check_eq "a drag over the first line and Ctrl+C: the line is copied" \
        "PAGINA 1 LINHA 00 xxxxxxxxxxxxxxxxxxxxxxxx" "$(xclip -o -selection clipboard 2>/dev/null)"

    # Go to page.
    press ctrl+g
    goto=$(wait_window '^Go to page$' 20)
    check "Ctrl+G: the Go to page dialog" test -n "$goto"
    if [ -n "$goto" ]; then
        wait_focus "$goto" 10
        press ctrl+a 3 Return
        wait_gone "$goto" 20
        wait_focus "$win" 10
        shot_settled "$win" goto
        check "Go to page 3: the last page" same goto p3
        check_eq "Go to page 3: the title" "Tmp0002.IMP — page 3 of 3" "$(title "$win")"
    fi

    # Find, then copy what was found.
    press Home ctrl+f
    sleep 0.3 # the find bar takes the keys once shown
    xdotool type --delay 20 "pagina 2 linha 07"
    press Return
    wait_for 10 eval '[ "$(title "$win")" = "Tmp0002.IMP — page 2 of 3" ]'
    check_eq "Find: the page of the match" "Tmp0002.IMP — page 2 of 3" "$(title "$win")"
    shot_settled "$win" found
    check "Find: the match is marked (not the bare page)" eval '! same found p2'
    press Escape
    check "Escape in the find bar: the viewer stays" eval 'sleep 0.5; [ "$(viewer_exit 0)" = running ]'
    press ctrl+c
    wait_for 10 eval '[ "$(xclip -o -selection clipboard 2>/dev/null)" = "PAGINA 2 LINHA 07" ]'
    check_eq "Ctrl+C: the match is copied" "PAGINA 2 LINHA 07" "$(xclip -o -selection clipboard 2>/dev/null)"
    press F3
    wait_for 10 eval '[ "$(title "$win")" = "Tmp0002.IMP — page 2 of 3" ]'
    press shift+F3
    check_eq "F3 then Shift+F3: the same page" "Tmp0002.IMP — page 2 of 3" "$(title "$win")"

    # Ctrl and the wheel zoom; the wheel alone scrolls.
    press ctrl+0
    shot_settled "$win" wheel0
    before=$(sheet_width wheel0)
    xdotool mousemove --window "$win" 200 300 keydown ctrl click 4 click 4 keyup ctrl
    wait_for 10 eval 'shot "$win" wheel1 && [ "$(sheet_width wheel1)" -gt "$before" ]'
    check "Ctrl+wheel up: the sheet is wider" test "$(sheet_width wheel1)" -gt "$before"

    if [ -n "$E2E_WM" ]; then
        press F11
        wait_for 10 eval 'read -r _ _ fw fh < <(window_geometry "$win"); [ "$fw" -ge 1024 ]'
        read -r _ _ fw _ < <(window_geometry "$win")
        check "F11: full screen ($fw wide)" test "$fw" -ge 1024
        press F11
        wait_for 10 eval 'read -r _ _ fw _ < <(window_geometry "$win"); [ "$fw" -lt 1024 ]'
        read -r _ _ fw _ < <(window_geometry "$win")
        check "F11 again: back ($fw wide)" test "$fw" -lt 1024
    fi
    press ctrl+w
    check_eq "three pages: Ctrl+W closes, exit code" 0 "$(viewer_exit 20)"
fi

# --- The invoice form: its 24-dot logo drawn where the printer prints it,
# one inch wide at the paper corner, the name after it.
cp "$QUORIN_SOURCE_DIR/tests/pages/fixtures/fatura-logo-1252.IMP" "$E2E_TMP/spool/Tmp0009.IMP"
start_viewer "$E2E_TMP/spool/Tmp0009.IMP"
win=$(wait_window '^Tmp0009\.IMP — ' 30)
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

# What follows needs no window manager: on the bare server only.
if [ -z "$E2E_WM" ]; then

# --- The window's size is remembered for the user.
start_viewer "$E2E_TMP/spool/Tmp0002.IMP"
win=$(wait_window '^Tmp0002\.IMP — ' 30)
if [ -n "$win" ]; then
    wait_focus "$win" 10
    xdotool windowsize "$win" 640 480
    wait_for 10 eval 'read -r _ _ w h < <(window_geometry "$win"); [ "$w $h" = "640 480" ]'
    press ctrl+q
    check_eq "Ctrl+Q closes, exit code" 0 "$(viewer_exit 20)"
fi
start_viewer "$E2E_TMP/spool/Tmp0002.IMP"
win=$(wait_window '^Tmp0002\.IMP — ' 30)
check "the viewer opens again" test -n "$win"
if [ -n "$win" ]; then
    wait_focus "$win" 10
    read -r _ _ w h < <(window_geometry "$win")
    check_eq "it opens at the size it was closed at" "640 480" "$w $h"
    press ctrl+w
    viewer_exit 20 >/dev/null
fi

# --- A report in code page 850: the character set from the View menu,
# remembered for the user; the pictures compared with --charset cp850.
rm -f "$XDG_CONFIG_HOME/quorin/viewer.conf"
{
    printf '\033@\311\315\315\315\315\315\315\315\315\273\r\n'
    printf '\272 S\307O JOS\220 \272\r\n'
    printf '\310\315\315\315\315\315\315\315\315\274\r\n'
} >"$E2E_TMP/spool/Tmp0850.IMP"
# charset_shot NAME ARGUMENT...: a shot of the report's first page.
charset_shot() {
    local name=$1 win
    shift
    start_viewer "$E2E_TMP/spool/Tmp0850.IMP" "$@"
    win=$(wait_window '^Tmp0850\.IMP — ' 30)
    [ -n "$win" ] || return 1
    wait_focus "$win" 10
    shot_settled "$win" "$name"
    CHARSET_WIN=$win
}
charset_shot cp850 --charset cp850
check "--charset cp850: the viewer shows" test -n "$CHARSET_WIN"
press ctrl+w
viewer_exit 20 >/dev/null
charset_shot plain
check "no choice yet: Windows-1252, another picture" eval '! same plain cp850'
press alt+v c 5
wait_for 10 eval 'shot "$CHARSET_WIN" chosen && same chosen cp850'
shot_settled "$CHARSET_WIN" chosen
check "View, Character set, PC 850: the frame and the accents as --charset cp850 draws them" same chosen cp850
press ctrl+w
viewer_exit 20 >/dev/null
check "the choice is kept in the user's settings" grep -qx 'charset=cp850' "$XDG_CONFIG_HOME/quorin/viewer.conf"
charset_shot again
check "opened again: still PC 850" same again cp850
press ctrl+w
viewer_exit 20 >/dev/null

# --- 20,000 pages: the last one at the largest zoom.
awk 'BEGIN { for (i = 1; i <= 20000; i++) printf "PAGINA %05d\r\n%s", i, (i < 20000 ? "\f" : "") }' \
    >"$E2E_TMP/spool/Tmp2000.IMP"
start_viewer "$E2E_TMP/spool/Tmp2000.IMP"
win=$(wait_window '^Tmp2000\.IMP — page 1 of 20000$' 60)
check "20,000 pages: the viewer shows" test -n "$win"
if [ -n "$win" ]; then
    wait_focus "$win" 10
    for ((i = 0; i < 14; i++)); do press ctrl+plus; done
    shot_settled "$win" big1
    press End
    wait_for 20 eval '[ "$(title "$win")" = "Tmp2000.IMP — page 20000 of 20000" ]'
    check_eq "End at the largest zoom: the last page" "Tmp2000.IMP — page 20000 of 20000" "$(title "$win")"
    shot_settled "$win" big20000
    share=$(dark_share big20000 0 0 400 300)
    check "the last page's text is in sight ($share dark)" between "$share" 0.01 0.9
    check "the last page is not the first" eval '! same big1 big20000'
    press ctrl+w
    viewer_exit 20 >/dev/null
fi

# --- Print…: the print options dialog and the copies dialog, then the report
# copied to the destination chosen, as the program's job copies it.
new_drive print
mkdir -p "$CDRIVE/SAIDA"
printf 'C:\\SAIDA\\um.txt\r\n' >"$CDRIVE/Printers.txt"
make_report "$E2E_TMP/spool/Tmp0003.IMP"
before=$(stamp "$E2E_TMP/spool/Tmp0003.IMP")
# print_from_viewer WHAT COPIES: opens Tmp0003.IMP in the viewer on the
# drive map DRIVE, presses Ctrl+P, picks the entry above the preselected
# VISUALIZAR and asks for COPIES copies, all by keys; win is the viewer's
# window (empty when it did not show).
print_from_viewer() {
    QUORIN_DOSDEVICES="$DRIVE" start_viewer "$E2E_TMP/spool/Tmp0003.IMP"
    win=$(wait_window '^Tmp0003\.IMP — ' 30)
    check "$1: the viewer shows" test -n "$win"
    [ -n "$win" ] || return 0
    wait_focus "$win" 10
    press ctrl+p
    dialog=$(wait_dialog)
    check "$1: Ctrl+P, the print options dialog" test -n "$dialog"
    [ -n "$dialog" ] && press Up Tab space
    copies=$(wait_window '^Quantidade de C' 20)
    check "$1: then the copies dialog" test -n "$copies"
    if [ -n "$copies" ]; then
        wait_focus "$copies" 10
        press "$2" Tab space
    fi
}
print_from_viewer print 2
if [ -n "$win" ]; then
    wait_for 20 test -s "$CDRIVE/SAIDA/um.txt"
    wait_focus "$win" 10
    check_eq "Print to a file: the report as the job copies it" "$EXPECTED" "$(hex "$CDRIVE/SAIDA/um.txt" 2>/dev/null)"
    check "print: the viewer stays" eval '[ "$(viewer_exit 0)" = running ]'
    press ctrl+w
    viewer_exit 20 >/dev/null
fi
check_eq "print: the report is unchanged" "$before" "$(stamp "$E2E_TMP/spool/Tmp0003.IMP")"

# --- A CUPS scheduler of the test's own: the default queue's quorin-charset
# is where the character set starts, and Print… sends the report to a queue.
start_private_cupsd
start_listener "$E2E_TMP/raw.bin"
"$CUPSD" queue "$CUPSDIR" Bruta "socket://127.0.0.1:$LISTENER_PORT" >/dev/null
"$CUPSD" default "$CUPSDIR" Bruta >/dev/null
mkdir -p "$HOME/.cups"
lpoptions -p Bruta -o quorin-charset=cp850 >/dev/null
rm -f "$XDG_CONFIG_HOME/quorin/viewer.conf"
charset_shot queue
check "the default queue's quorin-charset=cp850: the viewer starts in PC 850" same queue cp850
press ctrl+w
viewer_exit 20 >/dev/null

new_drive cups
# The entry above VISUALIZAR is the queue.
print_from_viewer "print to a queue" 1
if [ -n "$win" ]; then
    wait_for 30 eval "[ \"\$(hex '$E2E_TMP/raw.bin' 2>/dev/null)\" = '$EXPECTED' ]"
    check_eq "Print to a raw CUPS queue: the report's bytes as the job sends them" "$EXPECTED" \
        "$(hex "$E2E_TMP/raw.bin" 2>/dev/null)"
    wait_focus "$win" 10
    press ctrl+w
    viewer_exit 20 >/dev/null
fi

# --- Print… to a driverless printer (ippeveprinter, a queue that takes
# pages): the queue is chosen by keys, the report arrives as PDF pages with
# its text, and the page as a picture has ink on it.
eval "$("$CUPSD" driverless "$CUPSDIR" Laser application/pdf)"
"$CUPSD" queue "$CUPSDIR" Laser "$URI" everywhere >/dev/null
LASER_SPOOL=$SPOOL
new_drive laser
# Above VISUALIZAR come Laser, then Bruta.
print_from_viewer "print to a pages queue" 1
if [ -n "$win" ]; then
    document=$(kept_pdf "$LASER_SPOOL")
    check "print to a pages queue: the printer kept a PDF" test -n "$document"
    if [ -n "$document" ]; then
        text=$(pdftotext -layout -enc UTF-8 "$document" - 2>/dev/null)
        check "print to a pages queue: the report's first line is on the page" \
            grep -q 'RELATORIO' <<<"$text"
        check "print to a pages queue: its later lines too" grep -q 'linha 2' <<<"$text"
        check "print to a pages queue: nothing after the report's Ctrl+Z" \
            eval '! grep -q "apos o fim" <<<"$text"'
        # The page as a picture: its darkest pixel is ink, and some of the
        # page is dark but far from all of it.
        pdftoppm -r 72 -gray -singlefile -f 1 "$document" "$E2E_TMP/laser" 2>/dev/null
        darkest=$(convert "$E2E_TMP/laser.pgm" -format '%[fx:minima]' info: 2>/dev/null)
        check "print to a pages queue: the page has ink ($darkest)" \
            awk -v v="$darkest" 'BEGIN { exit !(v != "" && v + 0 < 0.5) }'
        inked=$(convert "$E2E_TMP/laser.pgm" -threshold 50% -format '%[fx:1-mean]' info: 2>/dev/null)
        check "print to a pages queue: the page is not blank nor black ($inked dark)" \
            awk -v v="$inked" 'BEGIN { exit !(v != "" && v + 0 > 0.0002 && v + 0 < 0.2) }'
    fi
    wait_focus "$win" 10
    press ctrl+w
    viewer_exit 20 >/dev/null
fi

fi # the bare server only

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
