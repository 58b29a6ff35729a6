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
