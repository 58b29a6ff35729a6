#!/usr/bin/env bash
# Closing the main form after the error box ends the program, every time,
# with the processors kept busy: on a bare X server (no window manager), with
# one busy loop more than the machine has cores, twenty runs, each on an X
# server of its own, and one close per run, never repeated.
#
# A run: C:\QuoRin.txt names a folder that does not exist; the error box
# appears; Return dismisses it; once the main form is viewable at its designed
# place (146, 136) and 0.3 s later, one WM_DELETE_WINDOW from another client
# closes it; the program must have ended with 0 ten seconds later.
source "$(dirname "$0")/lib.sh"
e2e_begin

new_drive missing
printf 'C:\\NAOEXISTE\r\n' >"$CDRIVE/QuoRin.txt"

cores=$(nproc)
busy=()
for _ in $(seq $((cores + 1))); do
    python3 -c 'while True: pass' &
    busy+=("$!")
    E2E_PIDS+=("$!")
done

# form_at_design: sets form to the program's viewable window, other than the
# box, whose client area is at (146, 136).
form_at_design() {
    local id
    for id in $(quorin_windows); do
        [ "$id" != "$box" ] && [ "$(window_geometry "$id" | cut -d' ' -f1,2)" == "146 136" ] &&
            form=$id && return 0
    done
    return 1
}

# report_stuck: what a run whose program did not end shows of it: whether
# the form is still on the screen, the program's standard error, its threads'
# stacks when gdb is there to take them, then whether it answers a ping and
# ends after it (a close left unread ends with the next event that comes in).
report_stuck() {
    if [ -n "$form" ]; then
        if window_viewable "$form"; then echo "  the form is still viewable"; else echo "  the form is gone"; fi
    fi
    sed 's/^/  stderr: /' "$E2E_TMP/quorin.err"
    if command -v gdb >/dev/null; then
        gdb -p "$QPID" -batch -ex 'thread apply all bt 25' 2>/dev/null | grep '^#\|^Thread' | sed 's/^/  /'
    fi
    if [ -n "$form" ]; then
        if answers "$form" 2; then echo "  it answers a ping"; else echo "  it does not answer a ping"; fi
        if wait_for 2 quorin_ended; then echo "  it ends after the ping"; fi
    fi
}

runs=20 ended=0
for run in $(seq "$runs"); do
    start_xserver
    start_quorin
    box=$(wait_box)
    form=""
    if [ -n "$box" ]; then
        press Return
        wait_for 20 form_at_design
    fi
    if [ -n "$form" ]; then
        # The user's close comes a moment after the form appears; its program
        # has then had time to settle into its event loop.
        sleep 0.3
        close_window "$form"
    fi
    result=$(wait_exit 10)
    if [ "$result" == 0 ]; then
        ended=$((ended + 1))
    else
        echo "run $run: box [$box] form [$form]: $result 10 s after the close"
        [ "$result" == running ] && report_stuck
    fi
    stop_quorin
done
for pid in "${busy[@]}"; do stop_pid "$pid"; done
check_eq "one close of the main form after the box ends the program, $runs runs under load" \
    "$runs" "$ended"

e2e_end
