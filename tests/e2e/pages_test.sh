#!/usr/bin/env bash
# Page printers in a real X window, driven by keys only: a driverless printer
# (ippeveprinter) chosen in "Tipo de Impressão" gets the report's pages, and
# the same printer forced to raw bytes ends in the error box with CUPS'
# reason.
source "$(dirname "$0")/lib.sh"
e2e_begin

start_private_cupsd
# A raw queue is the default; the driverless one comes after it in the list.
start_listener "$E2E_TMP/raw.bin"
"$CUPSD" queue "$CUPSDIR" Bruta "socket://127.0.0.1:$LISTENER_PORT" >/dev/null
"$CUPSD" default "$CUPSDIR" Bruta >/dev/null
eval "$("$CUPSD" driverless "$CUPSDIR" Laser application/pdf)"
"$CUPSD" queue "$CUPSDIR" Laser "$URI" everywhere >/dev/null
LASER_SPOOL=$SPOOL
mkdir -p "$E2E_TMP/home/.cups"

# A report as the suite writes it: reset, condensed, bold, an accented
# Windows-1252 letter, a form feed.
report() {
    printf '\033@\017RELATORIO DE VENDAS\r\n\022\033EFilial Centro\033F\r\nDescri\347\343o      Valor\r\n\014' >"$1"
}

# --- 1. The driverless queue, picked in the dialog: one PDF arrives whose
# text has the report's lines and no control byte.
new_drive pages
report "$CDRIVE/Tmp0001.IMP"
start_quorin HOME="$E2E_TMP/home"
dialog=$(wait_dialog)
check "driverless: the dialog has the focus" test -n "$dialog"
if [ -n "$dialog" ]; then
    # VISUALIZAR is preselected; the entry above it is the driverless queue.
    press Up Tab space
fi
check_eq "driverless: exit code" 0 "$(wait_exit 60)"
document=$(kept_pdf "$LASER_SPOOL")
check "driverless: the printer kept a PDF" test -n "$document"
if [ -n "$document" ]; then
    text=$(pdftotext -layout -enc UTF-8 "$document" - 2>/dev/null)
    check "driverless: the title line is there" grep -q 'RELATORIO DE VENDAS' <<<"$text"
    check "driverless: the bold line is there" grep -q 'Filial Centro' <<<"$text"
    check "driverless: the accented line is there, its columns in order" \
        grep -qE 'Descrição +Valor' <<<"$text"
    check "driverless: no escape byte in the text" test "$(tr -cd '\033\017\022' <<<"$text" | wc -c)" -eq 0
    # The page as a picture: its darkest pixel is black text, not paper.
    pdftoppm -r 30 -gray -singlefile "$document" "$E2E_TMP/page" 2>/dev/null
    darkest=$(convert "$E2E_TMP/page.pgm" -format '%[fx:minima]' info: 2>/dev/null)
    check "driverless: the page has ink ($darkest)" \
        awk -v v="$darkest" 'BEGIN { exit !(v != "" && v + 0 < 0.5) }'
fi
check "driverless: the raw queue got nothing" test ! -s "$E2E_TMP/raw.bin"

# --- 2. The same queue with quorin-output=raw in the user's lpoptions: the
# printer refuses the bytes, and the error box names the queue and the
# reason.
new_drive forced
report "$CDRIVE/Tmp0002.IMP"
printf 'Dest Laser quorin-output=raw\n' >"$E2E_TMP/home/.cups/lpoptions"
start_quorin HOME="$E2E_TMP/home"
dialog=$(wait_dialog)
check "forced raw: the dialog has the focus" test -n "$dialog"
if [ -n "$dialog" ]; then
    press Up Tab space
fi
box=$(wait_box)
check "forced raw: the error box appears" test -n "$box"
if [ -n "$box" ]; then
    text=$(box_text)
    check "forced raw: it names the queue and CUPS' reason" \
        grep -qE '^Printing on the queue Laser failed \(job [0-9]+ completed\): Unable to add document to print job\.$' <<<"$text"
    press Return
fi

e2e_end
