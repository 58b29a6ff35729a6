#!/usr/bin/env bash
# quorin --diagnose on real files, without a display: a map that hides
# another, a broken drive link, a map this user cannot read, a spool folder
# named by the pointer file, a printer list file, and the queues of a private
# CUPS scheduler with their raw/pages decision and character set.
set -u
: "${QUORIN_BIN:?}" "${QUORIN_SOURCE_DIR:?}"
tmp=$(mktemp -d)
chmod 0711 "$tmp" # the unreadable-map case runs as nobody
CUPSD="$QUORIN_SOURCE_DIR/tests/support/private-cupsd"
cleanup() {
    [ -d "$tmp/cups" ] && "$CUPSD" stop "$tmp/cups" >/dev/null 2>&1
    rm -rf "$tmp"
}
trap cleanup EXIT
failures=0
fail() {
    printf 'FAIL: %s\n' "$1" >&2
    sed 's/^/  | /' "$tmp/out" "$tmp/err" >&2
    failures=$((failures + 1))
}
# has DESCRIPTION LINE: the diagnosis holds LINE as a whole line.
has() { grep -qxF -- "$2" "$tmp/out" || fail "$1: [$2]"; }
# run [ENV=VALUE...] [-- COMMAND PREFIX]: the program's diagnosis, with its own
# HOME and no map, display or scheduler of the machine's.
run() {
    (cd "$tmp" && exec env -i PATH="$PATH" HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/home/.config" \
        XDG_DATA_HOME="$tmp/home/.local/share" XDG_DATA_DIRS="$tmp/share" \
        CUPS_SERVER="${CUPS_SERVER:-$tmp/no-cups.sock}" IPP_PORT="${IPP_PORT:-1}" \
        "$@" "$QUORIN_BIN" --diagnose) >"$tmp/out" 2>"$tmp/err"
    echo $? >"$tmp/rc"
    [ "$(cat "$tmp/rc")" = 0 ] || fail "exit code $(cat "$tmp/rc")"
}
mkdir -p "$tmp/home" "$tmp/share"

# --- A Wine prefix's map hides the user's own: both named, the hiding said
# as a warning; the drive, the pointer file, the spool folder and the report.
mkdir -p "$tmp/wine/dosdevices" "$tmp/home/.wine/dosdevices" "$tmp/c/SPOOL"
ln -s "$tmp/c" "$tmp/wine/dosdevices/c:"
ln -s /dev/null "$tmp/wine/dosdevices/lpt2"
printf 'C:\\SPOOL\r\n' >"$tmp/c/QuoRin.txt"
printf 'x\r\n' >"$tmp/c/SPOOL/Tmp1.IMP"
printf 'x\r\n' >"$tmp/c/SPOOL/Tmp2.IMP"
printf 'LPT2\r\nC:\\saida.txt\r\n' >"$tmp/c/Printers.txt"
run WINEPREFIX="$tmp/wine"
has "shadowed: the map in use" "  in use: $tmp/wine/dosdevices (\$WINEPREFIX/dosdevices)"
has "shadowed: the hidden map" "    ~/.wine/dosdevices: $tmp/home/.wine/dosdevices, hidden by the map in use"
has "shadowed: the warning" "  warning: the drive map $tmp/wine/dosdevices (\$WINEPREFIX/dosdevices) hides the drive map $tmp/home/.wine/dosdevices (~/.wine/dosdevices), which is not read"
has "shadowed: drive C:" "  C: the link $tmp/wine/dosdevices/c: -> $tmp/c of the drive map $tmp/wine/dosdevices: a folder, reachable"
has "shadowed: LPT2" "  LPT2 -> /dev/null: writable"
has "shadowed: the pointer file" "  pointer file: $tmp/c/QuoRin.txt, its line: \"C:\\SPOOL\""
has "shadowed: the spool folder" "  spool folder: C:\\SPOOL -> $tmp/c/SPOOL"
has "shadowed: the report" "  report that would be printed: Tmp2.IMP"
has "shadowed: the list's source" "  source: C:\\Printers.txt ($tmp/c/Printers.txt)"
has "shadowed: a destination" "    LPT2"
has "shadowed: another destination" "    C:\\saida.txt"
has "shadowed: no viewer" "  no desktop entry opens text/x-quorin-report (xdg-mime query default text/x-quorin-report answers nothing): VISUALIZAR cannot show a report"

# --- A broken C: link: the link, its target and the system's text; the
# job's error with the same detail.
mkdir -p "$tmp/broken"
ln -s "$tmp/nowhere" "$tmp/broken/c:"
run QUORIN_DOSDEVICES="$tmp/broken"
has "broken link: drive C:" "  C: the link $tmp/broken/c: -> $tmp/nowhere of the drive map $tmp/broken: No such file or directory"
has "broken link: the job's error" "  the job would stop here: I/O error 21 (enter folder $tmp/nowhere: drive C: is the link $tmp/broken/c: -> $tmp/nowhere of the drive map $tmp/broken: No such file or directory)"

# --- A map folder of mode 0700 that this user (nobody) cannot list: said as
# a warning, and as the cause of the job's error.
mkdir -p "$tmp/closed"
ln -s "$tmp/c" "$tmp/closed/c:"
chmod 0700 "$tmp/closed"
run QUORIN_DOSDEVICES="$tmp/closed" setpriv --reuid=nobody --regid=nogroup --clear-groups
has "unreadable map: the warning" "  warning: the drive map $tmp/closed cannot be read: Permission denied (let its users list it: chmod a+rx $tmp/closed): no drive is mapped"
has "unreadable map: no drives" "  none"
has "unreadable map: the job's error" "  the job would stop here: Invalid filename (drive C: is not mapped: the drive map $tmp/closed cannot be read: Permission denied (let its users list it: chmod a+rx $tmp/closed))"

# --- An empty map; and the desktop's viewer for reports, set in the user's
# own mimeapps.list.
mkdir -p "$tmp/empty" "$tmp/home/.config" "$tmp/home/.local/share/applications"
printf '[Default Applications]\ntext/x-quorin-report=quorin-viewer.desktop\n' >"$tmp/home/.config/mimeapps.list"
cp "$QUORIN_SOURCE_DIR/packaging/quorin-viewer.desktop" "$tmp/home/.local/share/applications/"
run QUORIN_DOSDEVICES="$tmp/empty"
has "viewer: the entry" "  desktop entry for text/x-quorin-report: quorin-viewer.desktop"
has "viewer: its file" "  file: $tmp/home/.local/share/applications/quorin-viewer.desktop"
has "viewer: its command" "  $(grep '^Exec=' "$QUORIN_SOURCE_DIR/packaging/quorin-viewer.desktop")"
has "empty map: the job's error" "  the job would stop here: Invalid filename (drive C: is not mapped: the drive map $tmp/empty has no link $tmp/empty/c: (make it: ln -s FOLDER $tmp/empty/c:))"

# --- The queues of a private scheduler: its default, a raw queue, and one
# with a page printer's description (its default media Letter) whose pages
# are in code page 850.
if command -v cupsd >/dev/null || [ -x /usr/sbin/cupsd ]; then
    eval "$("$CUPSD" start "$tmp/cups")"
    export CUPS_SERVER IPP_PORT
    "$CUPSD" queue "$tmp/cups" Matricial socket://127.0.0.1:9
    "$CUPSD" queue "$tmp/cups" Laser socket://127.0.0.1:9 drv:///sample.drv/generic.ppd
    "$CUPSD" default "$tmp/cups" Laser
    mkdir -p "$tmp/home/.cups"
    printf 'Dest Laser quorin-charset=cp850\n' >"$tmp/home/.cups/lpoptions"
    mkdir -p "$tmp/nolist"
    ln -s "$tmp/nolist" "$tmp/nolist/c:"
    run QUORIN_DOSDEVICES="$tmp/nolist"
    has "CUPS: the source" "  source: the CUPS scheduler at $CUPS_SERVER (no C:\\Printers.txt)"
    has "CUPS: the default" "  default queue: Laser"
    has "CUPS: the raw queue" "  Matricial on \\\\localhost\\Matricial: the report's bytes (raw)"
    has "CUPS: the page printer" "  Laser on \\\\localhost\\Laser: pages, cp850, na_letter_8.5x11in"
else
    fail "no cupsd to run the scheduler's case"
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "diagnosis_program: all checks passed"
