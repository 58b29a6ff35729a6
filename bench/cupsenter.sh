#!/usr/bin/env bash
# OK (the key that confirms the destination) until the program has ended, the
# real program in a private X server, on a healthy driverless queue (played
# by ippeveprinter, taking PDF: the report is drawn as pages) and on a raw
# queue (delivering to a listener on 127.0.0.1), beside lp of the same
# document to the same queue (the pages quorin --render draws for the
# driverless queue, the report's bytes for the raw one), timed until the
# scheduler calls its job completed. Five runs each; medians side by side, in
# milliseconds.
# Needs root (the private scheduler hands jobs to backends as user lp),
# Xvfb and xdotool: otherwise it is skipped and says so.
set -uo pipefail
build=$(cd "${1:-build-release}" && pwd) || exit 1
here=$(cd "$(dirname "$0")" && pwd)
if [ "$(id -u)" -ne 0 ]; then
    echo "skipped: the private CUPS scheduler needs root"
    exit 0
fi
for tool in Xvfb xdotool lp lpstat; do
    if ! command -v "$tool" >/dev/null; then
        echo "skipped: $tool is not installed (scripts/install-deps installs it)"
        exit 0
    fi
done
export QUORIN_BIN=$build/quorin QUORIN_SOURCE_DIR=$here/..
export XCLOSE_BIN=$build/tests/support/xclose XPING_BIN=$build/tests/support/xping
export LISTENONCE_BIN=$build/tests/support/listenonce
for bin in "$QUORIN_BIN" "$LISTENONCE_BIN"; do
    if [ ! -x "$bin" ]; then
        echo "skipped: $bin is not built"
        exit 0
    fi
done
source "$here/../tests/e2e/lib.sh"
e2e_begin >/dev/null
start_private_cupsd
runs=${RUNS:-5}

now_ms() { date +%s%3N; }
median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
# completed_more QUEUE COUNT: the scheduler calls more than COUNT of the
# queue's jobs completed.
completed_more() { [ "$(lpstat -W completed -o "$1" 2>/dev/null | wc -l)" -gt "$2" ]; }

# quorin_run QUEUE: one run of the program on QUEUE; prints the time from
# OK to its end.
quorin_run() {
    new_drive "run$RANDOM$RANDOM"
    make_report "$CDRIVE/Tmp1.IMP"
    printf '\\\\localhost\\%s\r\n' "$1" >"$CDRIVE/Printers.txt"
    start_quorin
    [ -n "$(wait_dialog)" ] || { echo "no dialog: $(quorin_windows | xargs -r -n1 xdotool getwindowname) $(cat "$E2E_TMP/quorin.err")" >&2; return 1; }
    press Up
    local t0
    t0=$(now_ms)
    press Tab space
    wait_for 60 quorin_ended || { echo "the program did not end" >&2; return 1; }
    echo $(($(now_ms) - t0))
}

# lp_run QUEUE FILE: lp of FILE; prints the time until its job is done.
lp_run() {
    local t0 before
    before=$(lpstat -W completed -o "$1" 2>/dev/null | wc -l)
    t0=$(now_ms)
    lp -d "$1" "$2" >/dev/null || { echo "lp failed" >&2; return 1; }
    wait_for 60 completed_more "$1" "$before" || {
        echo "lp's job on $1 not completed in 60 s: $(lpstat -o "$1")" >&2
        tail -n 20 "$CUPSDIR/log/error_log" >&2
        return 1
    }
    echo $(($(now_ms) - t0))
}

# raw_queue: the raw queue RAW to a fresh listener (it takes one job).
raw_queue() {
    rm -f "$E2E_TMP/raw.bin"
    start_listener "$E2E_TMP/raw.bin"
    "$CUPSD" queue "$CUPSDIR" RAW "socket://127.0.0.1:$LISTENER_PORT" >/dev/null
}

make_report "$E2E_TMP/report.IMP"
"$QUORIN_BIN" --render "$E2E_TMP/report.IMP" "$E2E_TMP/report.pdf" ||
    { echo "quorin --render failed" >&2; exit 1; }
eval "$("$CUPSD" driverless "$CUPSDIR" Everywhere application/pdf)"
"$CUPSD" queue "$CUPSDIR" EVERYWHERE "$URI" everywhere >/dev/null

printf '%-22s %12s %12s\n' "queue" "quorin (ms)" "lp (ms)"
for queue in EVERYWHERE RAW; do
    q=() l=()
    for _ in $(seq $runs); do
        [ "$queue" = RAW ] && raw_queue
        t=$(quorin_run "$queue") || break
        q+=("$t")
        [ "$queue" = RAW ] && raw_queue
        document=$E2E_TMP/report.pdf
        [ "$queue" = RAW ] && document=$E2E_TMP/report.IMP
        t=$(lp_run "$queue" "$document") || break
        l+=("$t")
    done
    # A run that failed (said above) ends the queue's runs: the medians are
    # of the runs before it.
    printf '%-22s %12s %12s\n' "$queue" "$(printf '%s\n' "${q[@]}" | median)" \
        "$(printf '%s\n' "${l[@]}" | median)"
done
e2e_end >/dev/null
