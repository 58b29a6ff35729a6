#!/usr/bin/env bash
# A report opened by the desktop reaches the report viewer: the real xdg-open
# against the program installed into a staging tree (its desktop entry and
# report type, the caches refreshed as the package's postinst does), on a
# generic desktop with and without the mimetype tool, and under GNOME's gio;
# the user's own text viewer for text/plain does not take reports away.
source "$(dirname "$0")/lib.sh"
e2e_begin
: "${QUORIN_BUILD_DIR:?QUORIN_BUILD_DIR must name the build folder}"

stage=$E2E_TMP/stage
cmake --install "$QUORIN_BUILD_DIR" --prefix "$stage" >"$E2E_TMP/install.log" 2>&1 ||
    { cat "$E2E_TMP/install.log"; exit 1; }
# What the package's postinst and the triggers do, for the staged tree.
update-mime-database "$stage/share/mime" >/dev/null 2>&1
update-desktop-database -q "$stage/share/applications"
check "the desktop entry is installed" test -f "$stage/share/applications/quorin-viewer.desktop"
check "the entry is not shown in menus" grep -qx 'NoDisplay=true' \
    "$stage/share/applications/quorin-viewer.desktop"
check "the entry names the viewer's icon" grep -qx 'Icon=quorin-viewer' \
    "$stage/share/applications/quorin-viewer.desktop"
for size in 16x16 32x32 48x48 64x64 128x128 256x256; do
    check "the icon is installed in the hicolor theme at $size" \
        eval "file '$stage/share/icons/hicolor/$size/apps/quorin-viewer.png' | grep -q 'PNG image data, ${size/x/ x }'"
done
check "the icon is installed as scalable" test -s "$stage/share/icons/hicolor/scalable/apps/quorin-viewer.svg"

export XDG_DATA_DIRS="$stage/share:/usr/share"
export XDG_CONFIG_DIRS="$E2E_TMP/xdg"
unset XDG_CURRENT_DESKTOP DESKTOP_SESSION GNOME_DESKTOP_SESSION_ID KDE_FULL_SESSION XDG_SESSION_DESKTOP
# The user's text viewer is the default for text/plain, as on most desktops.
mkdir -p "$XDG_DATA_HOME/applications"
cat >"$XDG_DATA_HOME/applications/quorin-test-text.desktop" <<DESKTOP
[Desktop Entry]
Type=Application
Name=Text viewer
Exec=$E2E_TMP/text.sh %f
MimeType=text/plain;
DESKTOP
printf '#!/bin/sh\necho "$*" >>"%s/text.log"\n' "$E2E_TMP" >"$E2E_TMP/text.sh"
chmod +x "$E2E_TMP/text.sh"
printf '[Default Applications]\ntext/plain=quorin-test-text.desktop\n' >"$XDG_CONFIG_HOME/mimeapps.list"

# A folder of the system's programs without the mimetype tool (what a system
# without libfile-mimeinfo-perl has).
nomime=$E2E_TMP/nomime
mkdir -p "$nomime"
for program in /usr/bin/*; do
    case ${program##*/} in mimetype | mimeopen) ;; *) ln -s "$program" "$nomime/" ;; esac
done

mkdir -p "$E2E_TMP/spool"
printf '\033@\017RELATORIO\r\n\022linha 1\r\n\f' >"$E2E_TMP/spool/Tmp1.IMP"

OPID=""
e2e_stop_programs() { [ -n "$OPID" ] && stop_pid "$OPID"; OPID=""; }
# opens CASE ENV...: xdg-open Tmp1.IMP from the spool folder with ENV; the
# report viewer shows the report, and closes on Escape.
opens() {
    local what=$1 win
    shift
    rm -f "$E2E_TMP/text.log"
    (cd "$E2E_TMP/spool" && exec env "$@" xdg-open Tmp1.IMP) >"$E2E_TMP/open.out" 2>&1 &
    OPID=$!
    win=$(wait_window '^Tmp1\.IMP — page 1 of 1$' 30)
    check "$what: the report viewer shows the report" test -n "$win"
    check "$what: not the text viewer" test ! -e "$E2E_TMP/text.log"
    if [ -n "$win" ]; then
        wait_focus "$win" 10
        press Escape
        check "$what: Escape closes it" wait_gone "$win" 20
    fi
    wait_for 20 eval "! kill -0 $OPID 2>/dev/null"
    stop_pid "$OPID"
    OPID=""
}

opens "generic desktop" PATH="$stage/bin:$PATH"
check "generic desktop: the report type comes from the MIME database" \
    test "$(cd "$E2E_TMP/spool" && xdg-mime query filetype Tmp1.IMP)" == text/x-quorin-report
known_fault "without mimetype xdg-mime types a file by its content alone (the package depends on libfile-mimeinfo-perl)"
opens "generic desktop without mimetype" PATH="$stage/bin:$nomime"
opens "GNOME (gio)" PATH="$stage/bin:$PATH" XDG_CURRENT_DESKTOP=GNOME

# --- The program's job, "VISUALIZAR", with the build tree's desktop data as
# `make run` sets it up: the build's own viewer shows the report, and the
# program has ended at once, while the viewer stays open.
"$QUORIN_SOURCE_DIR/scripts/build-tree-desktop" "$QUORIN_BUILD_DIR"
check_eq "the build tree's entry starts the build's program" \
    "Exec=$QUORIN_BUILD_DIR/quorin --view %f" \
    "$(grep '^Exec=' "$QUORIN_BUILD_DIR/desktop/applications/quorin-viewer.desktop")"
new_drive job
printf '\033@RELATORIO DO TRABALHO\r\n\f' >"$CDRIVE/Tmp0001.IMP"
printf 'C:\\SAIDA\\um.txt\r\n' >"$CDRIVE/Printers.txt"
rm -f "$XDG_CONFIG_HOME/mimeapps.list"
start_quorin XDG_DATA_DIRS="$QUORIN_BUILD_DIR/desktop:/usr/share" CUPS_SERVER="$E2E_TMP/none.sock"
dialog=$(wait_dialog)
check "job: the dialog has the focus" test -n "$dialog"
[ -n "$dialog" ] && press Tab space
# A generic xdg-open would hold the program until the viewer closed, and a
# wait for its verdict lasted 10 seconds: the program ends well before.
check_eq "job: the program ends at once after OK" 0 "$(wait_exit 9)"
win=$(wait_window '^Tmp0001\.IMP — page 1 of 1$' 30)
check "job: the build's viewer shows the report" test -n "$win"
if [ -n "$win" ]; then
    viewer=$(xprop -id "$win" _NET_WM_PID | awk '{print $NF}')
    check_eq "job: the viewer is the build's program" "$(readlink -f "$QUORIN_BUILD_DIR/quorin")" \
        "$(readlink -f "/proc/$viewer/exe")"
    check_eq "job: the viewer runs in the spool folder" "$(readlink -f "$CDRIVE")" \
        "$(readlink -f "/proc/$viewer/cwd")"
    wait_focus "$win" 10
    press Escape
    check "job: Escape closes the viewer" wait_gone "$win" 20
    wait_for 10 eval "! kill -0 $viewer 2>/dev/null"
    kill -0 "$viewer" 2>/dev/null && stop_pid "$viewer"
fi
e2e_end
