# The window tests of the program: the shared X session helpers, plus a
# temporary drive map and the real program started on it.
#
# QUORIN_BIN names the program, XCLOSE_BIN the xclose helper.

source "$(dirname "${BASH_SOURCE[0]}")/../support/xsession.sh"

QUORIN_BIN=${QUORIN_BIN:?QUORIN_BIN must name the program}

e2e_stop_programs() { pkill -f "^$QUORIN_BIN\$" 2>/dev/null; }

# new_drive NAME: a drive map in $E2E_TMP/NAME with c: -> NAME/c and nothing
# else; sets DRIVE (the map) and CDRIVE (the folder behind C:).
new_drive() {
    DRIVE="$E2E_TMP/$1/dosdevices"
    CDRIVE="$E2E_TMP/$1/c"
    mkdir -p "$DRIVE" "$CDRIVE"
    ln -s "$CDRIVE" "$DRIVE/c:"
}

# start_quorin [ENV=VALUE...]: runs the program on the current drive map in
# the background, from $CDRIVE; its exit code lands in $E2E_TMP/quorin.rc.
start_quorin() {
    rm -f "$E2E_TMP/quorin.rc"
    (
        cd "$CDRIVE" && env QUORIN_DOSDEVICES="$DRIVE" "$@" "$QUORIN_BIN" \
            >"$E2E_TMP/quorin.out" 2>"$E2E_TMP/quorin.err"
        echo $? >"$E2E_TMP/quorin.rc"
    ) &
    QPID=$!
    E2E_PIDS+=($QPID)
}

# wait_exit SECONDS: waits for the program; prints its exit code, or
# "running" when it is still there after SECONDS.
wait_exit() {
    local deadline=$((SECONDS + $1))
    while [ ! -s "$E2E_TMP/quorin.rc" ]; do
        if [ $SECONDS -ge $deadline ]; then
            echo running
            return
        fi
        sleep 0.05
    done
    cat "$E2E_TMP/quorin.rc"
}

