# shellcheck shell=bash
# The window tests of the program: the shared X session helpers, plus a
# temporary drive map and the real program started on it.
#
# QUORIN_BIN names the program, XCLOSE_BIN the xclose helper, XPING_BIN the
# xping helper, LISTENONCE_BIN the listenonce helper.

source "$(dirname "${BASH_SOURCE[0]}")/../support/xsession.sh"

QUORIN_BIN=${QUORIN_BIN:?QUORIN_BIN must name the program}

# The program from the last start_quorin: its own pid, and the shell that
# waits for it and records its exit code.
QPID=""
QWAITER=""

# stop_quorin: ends the program from start_quorin if it is still running (by
# its pid: other runs of the program on the machine are left alone).
stop_quorin() {
    [ -n "$QPID" ] || return 0
    [ -s "$E2E_TMP/quorin.rc" ] || stop_pid "$QPID"
    wait "$QWAITER" 2>/dev/null
    QPID=""
    QWAITER=""
}

e2e_stop_programs() { stop_quorin; }

# new_drive NAME: a drive map in $E2E_TMP/NAME with c: -> NAME/c and nothing
# else; sets DRIVE (the map) and CDRIVE (the folder behind C:).
new_drive() {
    DRIVE="$E2E_TMP/$1/dosdevices"
    CDRIVE="$E2E_TMP/$1/c"
    mkdir -p "$DRIVE" "$CDRIVE"
    ln -s "$CDRIVE" "$DRIVE/c:"
}

# start_quorin [ENV=VALUE...]: runs the program on the current drive map in
# the background, from $CDRIVE, ending first one still running from an earlier
# start. QPID is the program's own pid; its exit code lands in
# $E2E_TMP/quorin.rc (see wait_exit).
start_quorin() {
    stop_quorin
    rm -f "$E2E_TMP/quorin.rc" "$E2E_TMP/quorin.pid"
    (
        cd "$CDRIVE" || exit 1
        # env replaces itself with the program: $! is the program's pid.
        env QUORIN_DOSDEVICES="$DRIVE" "$@" "$QUORIN_BIN" >"$E2E_TMP/quorin.out" 2>"$E2E_TMP/quorin.err" &
        echo $! >"$E2E_TMP/quorin.pid"
        wait $!
        echo $? >"$E2E_TMP/quorin.rc"
    ) &
    QWAITER=$!
    if ! wait_for 10 test -s "$E2E_TMP/quorin.pid"; then
        echo "start_quorin: the program did not start"
        exit 1
    fi
    QPID=$(cat "$E2E_TMP/quorin.pid")
}

# quorin_ended: the program from start_quorin has ended.
quorin_ended() { [ -s "$E2E_TMP/quorin.rc" ]; }

# wait_exit SECONDS: waits for the program; prints its exit code, or
# "running" when it is still there after SECONDS.
wait_exit() {
    if wait_for "$1" quorin_ended; then
        cat "$E2E_TMP/quorin.rc"
    else
        echo running
    fi
}

# quorin_windows: the ids of the program's visible windows (class quorin).
quorin_windows() { xdotool search --onlyvisible --classname quorin 2>/dev/null; }

# The print options dialog's caption.
DIALOG='^Tipo de Impress'

# wait_dialog: the dialog's window once it has the keyboard focus.
wait_dialog() {
    local id
    id=$(wait_window "$DIALOG" 30)
    [ -n "$id" ] && wait_focus "$id" 10 && echo "$id"
}

# wait_box: the error box's window (captioned with the title) once it has the
# keyboard focus.
wait_box() {
    local id
    id=$(wait_window "^${1:-quorin}\$" 30)
    [ -n "$id" ] && wait_focus "$id" 10 && echo "$id"
}

# ok_dialog KEYS...: waits for the dialog, then types KEYS into it ($case
# names the case in the checks).
ok_dialog() {
    local dialog
    dialog=$(wait_dialog)
    check "$case: the dialog has the focus" test -n "$dialog"
    [ -n "$dialog" ] && press "$@"
}

# expect_box TEXT: the error box says TEXT; Enter dismisses it.
expect_box() {
    local box
    box=$(wait_box)
    check "$case: the error box appears" test -n "$box"
    if [ -n "$box" ]; then
        check_eq "$case: the box says" "$1" "$(box_text | sed -n 4p)"
        press Return
        wait_gone "$box" 20
    fi
}

# A report with every kind of line end: CR LF, bare CR, a lone LF line that is
# dropped, LF inside a line, a NUL, and a Ctrl-Z that ends it; EXPECTED is
# what a destination receives, as hex (hex FILE).
make_report() {
    printf 'RELATORIO\r\nlinha 1\rlinha 2\r\n\n\r\nA\nB\r\nnul:\0:fim\r\n\x1aapos o fim\r\n' >"$1"
}
EXPECTED=$(printf 'RELATORIO\r\nlinha 1\r\nlinha 2\r\nA\nB\r\nnul:\0:fim\r\n' | od -An -tx1 | tr -d ' \n')
hex() { od -An -tx1 "$1" | tr -d ' \n'; }
# stamp FILE: its size, time, inode and contents' digest, to tell it unchanged.
stamp() { stat -c '%s %Y %i' "$1"; sha256sum <"$1"; }


# use_recording_viewer: the desktop's viewer for reports (the report type the
# package installs) is a recording viewer in place of the report viewer: it
# writes "ARGUMENTS|FOLDER" to $E2E_TMP/viewer.log and its pid to
# $E2E_TMP/viewer.pid, then stays open as a viewer does. xdg-open starts it,
# so it is no child of the test: stop_viewer ends it by that pid.
use_recording_viewer() {
    rm -f "$E2E_TMP/viewer.log" "$E2E_TMP/viewer.pid"
    mkdir -p "$XDG_DATA_HOME/applications"
    cat >"$XDG_DATA_HOME/applications/quorin-test-viewer.desktop" <<DESKTOP
[Desktop Entry]
Type=Application
Name=Recording viewer
Exec=$E2E_TMP/viewer.sh %f
MimeType=text/x-quorin-report;
DESKTOP
    printf '[Default Applications]\ntext/x-quorin-report=quorin-test-viewer.desktop\n' >"$XDG_CONFIG_HOME/mimeapps.list"
    # The report type as the package installs it: a report, binary data to a
    # content check, is typed by its name.
    mkdir -p "$E2E_TMP/share/mime/packages"
    cp "$QUORIN_SOURCE_DIR/packaging/quorin.xml" "$E2E_TMP/share/mime/packages/"
    update-mime-database "$E2E_TMP/share/mime"
    export XDG_DATA_DIRS="$E2E_TMP/share:/usr/local/share:/usr/share"
    cat >"$E2E_TMP/viewer.sh" <<VIEWER
#!/bin/sh
printf '%s|%s\n' "\$*" "\$(pwd)" >>"$E2E_TMP/viewer.log"
echo \$\$ >"$E2E_TMP/viewer.pid.part" && mv "$E2E_TMP/viewer.pid.part" "$E2E_TMP/viewer.pid"
exec sleep 60
VIEWER
    chmod +x "$E2E_TMP/viewer.sh"
    E2E_PIDFILES+=("$E2E_TMP/viewer.pid")
}

# stop_viewer: ends the recording viewer, once it has written its pid.
stop_viewer() {
    wait_for 15 test -s "$E2E_TMP/viewer.pid" || return 0
    stop_pid "$(cat "$E2E_TMP/viewer.pid")"
    rm -f "$E2E_TMP/viewer.pid"
}

# start_listener FILE [SOCKET]: a raw printer on 127.0.0.1 that writes the one
# job it receives to FILE (which appears complete); its port is in
# LISTENER_PORT. With SOCKET it listens on a UNIX stream socket made at that
# path instead, as a local print service does.
start_listener() {
    local bin=${LISTENONCE_BIN:?LISTENONCE_BIN must name the listenonce helper}
    if [ -n "${2:-}" ]; then
        LISTENONCE_UNIX=$2 "$bin" "$1" 120 >"$1.port" 2>"$1.err" &
        E2E_PIDS+=("$!")
        if ! wait_for 10 grep -qxF "$2" "$1.port"; then
            echo "the listener did not start: $(cat "$1.err")"
            exit 1
        fi
        return 0
    fi
    "$bin" "$1" 120 >"$1.port" 2>"$1.err" &
    E2E_PIDS+=("$!")
    if ! wait_for 10 grep -qx '[0-9][0-9]*' "$1.port"; then
        echo "the listener did not start: $(cat "$1.err")"
        exit 1
    fi
    LISTENER_PORT=$(cat "$1.port")
}

# kept_pdf SPOOL: prints the first PDF a driverless printer (ippeveprinter)
# keeps in its folder SPOOL, once it is whole (the printer writes it as it
# comes); prints nothing when none comes within a minute.
kept_pdf() {
    local spool=$1 document
    wait_for 60 eval 'ls "$spool"/*.pdf >/dev/null 2>&1' || return 0
    document=$(ls "$spool"/*.pdf 2>/dev/null | head -n1)
    wait_for 30 eval 'pdfinfo "$document" >/dev/null 2>&1' || true
    printf '%s\n' "$document"
}

# start_private_cupsd [MODE]: a CUPS scheduler of the test's own
# (tests/support/private-cupsd, MODE as it takes it, e.g. login), stopped
# when the test ends, after E2E_MORE_CLEANUP (a command) when that is set;
# CUPSD names the script and CUPSDIR its folder; CUPS_SERVER and IPP_PORT
# point at it.
start_private_cupsd() {
    CUPSD="$QUORIN_SOURCE_DIR/tests/support/private-cupsd"
    CUPSDIR="$E2E_TMP/cups"
    chmod 0711 "$E2E_TMP" # the scheduler's backends run as lp and must reach its spool
    eval "$("$CUPSD" start "$CUPSDIR" "$@")"
    export CUPS_SERVER IPP_PORT
    trap '"$CUPSD" stop "$CUPSDIR" >/dev/null 2>&1; ${E2E_MORE_CLEANUP:-:}; e2e_cleanup' EXIT
}
