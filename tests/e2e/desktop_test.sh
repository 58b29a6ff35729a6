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
    win=$(wait_window '^Tmp1\.IMP$' 30)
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
e2e_end
