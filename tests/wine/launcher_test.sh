#!/usr/bin/env bash
# The Wine launcher with the real parts: Wine, a private prefix made once for
# this run (wineboot -i), a Windows caller of our own (caller.exe, mingw-w64)
# that starts C:\TESTE\QUORIN.EXE as the suite does, the launcher linked
# there by quorin-wine-install, and the real program in a private X server.
#
# WINE_LAUNCHER names the launcher, WINE_CALLER the caller, WINE_INSTALL the
# quorin-wine-install command; WINE_SKIP, when not empty, says why the Wine
# tests cannot run here (the test then ends with 77: skipped, never passed).
skip() {
    echo "SKIPPED: the Wine launcher tests: $1"
    exit 77
}
[ -z "${WINE_SKIP:-}" ] || skip "$WINE_SKIP"
for tool in wine wineboot wineserver; do
    command -v "$tool" >/dev/null || skip "$tool is not installed (Debian packages wine, wine64)"
done

source "$(dirname "$0")/../e2e/lib.sh"
e2e_begin

LAUNCHER=${WINE_LAUNCHER:?WINE_LAUNCHER must name the launcher}
CALLER=${WINE_CALLER:?WINE_CALLER must name the caller}
INSTALL=${WINE_INSTALL:?WINE_INSTALL must name quorin-wine-install}

# The prefix, made once; no Mono or Gecko installers (WINEDLLOVERRIDES), no
# debug output. Its wine server stays up for the whole run and is ended at
# the end (wineserver -k ends only this prefix's server).
export WINEPREFIX="$E2E_TMP/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
e2e_stop_programs() {
    stop_quorin
    [ -n "${CALLER_PID:-}" ] && stop_pid "$CALLER_PID"
    [ -d "$WINEPREFIX" ] && wineserver -k 2>/dev/null
}
started=$SECONDS
mkdir -p "$WINEPREFIX"
wineserver -p
if ! wineboot -i >"$E2E_TMP/wineboot.log" 2>&1; then
    echo "wineboot -i failed:"
    cat "$E2E_TMP/wineboot.log"
    exit 1
fi
echo "prefix made in $((SECONDS - started)) s"
CDRIVE="$WINEPREFIX/drive_c"

check "install: the launcher is linked at C:\\TESTE\\QUORIN.EXE" \
    "$INSTALL" --prefix "$WINEPREFIX" --launcher "$LAUNCHER" 'C:\TESTE\QUORIN.EXE'
CALLER_PID=""

# call MODE [FOLDER [ARGUMENT...]]: runs the caller on C:\TESTE\QUORIN.EXE
# in the background; its output goes to $E2E_TMP/caller.out.
call() {
    local mode=$1
    shift
    rm -f "$E2E_TMP/caller.out" "$CDRIVE/started.txt"
    wine "$CALLER" "$mode" 'C:\TESTE\QUORIN.EXE' "$@" >"$E2E_TMP/caller.out" 2>"$E2E_TMP/caller.err" &
    CALLER_PID=$!
}

# caller_exit SECONDS: the exit code the caller was given, or "running".
caller_exit() {
    if wait_for "$1" grep -q '^exit \|failed' "$E2E_TMP/caller.out"; then
        wait "$CALLER_PID" 2>/dev/null
        CALLER_PID=""
        sed -n 's/^exit //p; /failed/p' "$E2E_TMP/caller.out" | tr -d '\r'
    else
        echo running
    fi
}

# A program that records what it was given: its folder, its arguments one a
# line, its environment, then waits for C:\started.txt when asked
# (RECORD_WAIT) and ends with RECORD_EXIT.
cat >"$E2E_TMP/record.sh" <<'SCRIPT'
#!/bin/sh
out=$RECORD_OUT
pwd >"$out.part"
for a in "$@"; do printf '%s\n' "$a"; done >>"$out.part"
env | grep '^WINE' >"$out.env"
if [ -n "${RECORD_WAIT:-}" ]; then
    i=0
    until [ -e "$RECORD_WAIT" ] || [ $i -ge 400 ]; do sleep 0.05; i=$((i + 1)); done
    [ -e "$RECORD_WAIT" ] && echo waited >>"$out.part"
fi
mv "$out.part" "$out"
exit "${RECORD_EXIT:-0}"
SCRIPT
chmod +x "$E2E_TMP/record.sh"
export RECORD_OUT="$E2E_TMP/record.txt"

# --- 1. CreateProcessW from a folder with a space and a non-ASCII letter;
# the arguments arrive as UTF-8; the exit code comes back.
case="CreateProcessW"
mkdir -p "$CDRIVE/Relatórios do mês"
rm -f "$RECORD_OUT"
QUORIN_PROGRAM="$E2E_TMP/record.sh" RECORD_EXIT=42 call create 'C:\Relatórios do mês' 'São Paulo' '--x=1 2'
check_eq "$case: the caller gets the program's exit code" 42 "$(caller_exit 60)"
check_eq "$case: the program ran in the caller's folder, with its arguments" \
    "$CDRIVE/Relatórios do mês|São Paulo|--x=1 2" "$(paste -sd'|' "$RECORD_OUT" 2>/dev/null)"
check_eq "$case: WINEPREFIX is passed on" "WINEPREFIX=$WINEPREFIX" \
    "$(grep '^WINEPREFIX=' "$RECORD_OUT.env" 2>/dev/null)"
check_eq "$case: Wine's loader variables are not" "" \
    "$(grep -E '^WINE(LOADER|LOADERNOEXEC|PRELOADRESERVE|DLLPATH|SERVERSOCKET)=' "$RECORD_OUT.env" 2>/dev/null)"

# --- 2. ShellExecuteExW (SEE_MASK_NOCLOSEPROCESS): the call returns, and the
# launcher is idle to WaitForInputIdle, while the program still runs (the
# program waits for the caller's C:\started.txt, which the caller writes once
# both have happened): a suite waiting so is not held up. The caller then gets
# the program's exit code.
case="ShellExecuteExW"
rm -f "$RECORD_OUT"
QUORIN_PROGRAM="$E2E_TMP/record.sh" RECORD_EXIT=3 RECORD_WAIT="$CDRIVE/started.txt" call shell 'C:\' a
check_eq "$case: the caller gets the program's exit code" 3 "$(caller_exit 60)"
check_eq "$case: the call returned while the program ran, in C:\\" "$CDRIVE|a|waited" \
    "$(paste -sd'|' "$RECORD_OUT" 2>/dev/null)"

# --- 3. No WINEPREFIX in the caller's environment (the default prefix
# ~/.wine): the program is told the prefix it runs in.
case="default prefix"
rm -f "$RECORD_OUT"
ln -s "$WINEPREFIX" "$HOME/.wine"
(
    unset WINEPREFIX
    QUORIN_PROGRAM="$E2E_TMP/record.sh" call create 'C:\'
    caller_exit 60 >"$E2E_TMP/default.rc"
)
check_eq "$case: exit code" 0 "$(cat "$E2E_TMP/default.rc")"
check_eq "$case: WINEPREFIX names ~/.wine" "WINEPREFIX=$HOME/.wine" \
    "$(grep '^WINEPREFIX=' "$RECORD_OUT.env" 2>/dev/null)"
rm "$HOME/.wine"

# --- 4. The program itself with no spool file: it ends at once with 0.
case="no spool file"
QUORIN_PROGRAM="$QUORIN_BIN" call create 'C:\'
check_eq "$case: exit code" 0 "$(caller_exit 60)"

# --- 5. The whole job: C:\QuoRin.txt names C:\RODEDOROD, whose last Tmp*.IMP
# goes to the file destination of C:\Printers.txt, all found through the
# prefix's drive map; the dialog answered by keys.
case="whole job"
mkdir -p "$CDRIVE/RODEDOROD" "$CDRIVE/SAIDA"
printf 'C:\\RODEDOROD\r\n' >"$CDRIVE/QuoRin.txt"
make_report "$CDRIVE/RODEDOROD/Tmp0002.IMP"
printf 'old\r\n' >"$CDRIVE/RODEDOROD/Tmp0001.IMP"
before=$(stamp "$CDRIVE/RODEDOROD/Tmp0002.IMP")
printf 'C:\\SAIDA\\relatorio.txt\r\n' >"$CDRIVE/Printers.txt"
QUORIN_PROGRAM="$QUORIN_BIN" call create 'C:\'
ok_dialog Up Tab space
check_eq "$case: the caller gets exit code 0" 0 "$(caller_exit 60)"
check_eq "$case: the destination holds the report byte for byte" "$EXPECTED" \
    "$(hex "$CDRIVE/SAIDA/relatorio.txt" 2>/dev/null)"
check_eq "$case: the spool file is unchanged" "$before" "$(stamp "$CDRIVE/RODEDOROD/Tmp0002.IMP")"

# --- 6. The program killed by a signal while its dialog is up: 128 + 9.
case="killed"
QUORIN_PROGRAM="$QUORIN_BIN" call create 'C:\'
dialog=$(wait_dialog)
check "$case: the dialog has the focus" test -n "$dialog"
if [ -n "$dialog" ]; then
    pid=$(xdotool getwindowpid "$dialog")
    check "$case: the dialog is the program's" grep -qx "$QUORIN_BIN" <(readlink "/proc/$pid/exe")
    kill -KILL "$pid"
fi
check_eq "$case: the caller gets 128 + SIGKILL" 137 "$(caller_exit 60)"

# --- 7. The program missing: a box names it and the fix; exit code 127.
case="missing program"
QUORIN_PROGRAM="$E2E_TMP/no/quorin" call create 'C:\'
box=$(wait_window '^Quorin$' 60)
check "$case: the box appears" test -n "$box"
check "$case: standard error names the program and the fix" \
    grep -q "$E2E_TMP/no/quorin could not be started: No such file or directory" "$E2E_TMP/caller.err"
check "$case: ... and the fix" grep -q 'Install the quorin package' "$E2E_TMP/caller.err"
if [ -n "$box" ]; then
    wait_focus "$box" 10
    press Return
fi
check_eq "$case: the caller gets 127" 127 "$(caller_exit 60)"

# --- 8. The caller's current folder has no Linux path by the time the
# launcher starts: a drive whose mapping is removed, and a network folder
# (\\server\share, which Wine keeps under dosdevices/unc) likewise. Wine
# then starts the launcher in C:\windows; the launcher tells, shows its box,
# ends with 126 and does not start the program.
mkdir -p "$E2E_TMP/gone-drive" "$WINEPREFIX/dosdevices/unc/server/share"
for lost in 'drive|Q:\|q:' 'network folder|\\server\share|unc/server/share'; do
    IFS='|' read -r case folder mapping <<<"$lost"
    case="no Linux folder, $case"
    [ "$mapping" = q: ] && ln -sfn "$E2E_TMP/gone-drive" "$WINEPREFIX/dosdevices/q:"
    rm -f "$RECORD_OUT" "$CDRIVE/go.txt"
    QUORIN_PROGRAM="$E2E_TMP/record.sh" CALLER_GO='C:\go.txt' call create "$folder"
    check "$case: the caller is in $folder" wait_for 60 grep -q '^ready' "$E2E_TMP/caller.out"
    if [ "$mapping" = q: ]; then
        rm "$WINEPREFIX/dosdevices/q:"
    else
        rmdir "$WINEPREFIX/dosdevices/$mapping"
    fi
    touch "$CDRIVE/go.txt"
    box=$(wait_window '^Quorin$' 60)
    check "$case: the box appears" test -n "$box"
    check "$case: standard error says the caller's folder has no Linux path" \
        grep -q "current folder has no Linux path" "$E2E_TMP/caller.err"
    if [ -n "$box" ]; then
        wait_focus "$box" 10
        press Return
    fi
    check_eq "$case: the caller gets 126" 126 "$(caller_exit 60)"
    check "$case: the program was not started" test ! -e "$RECORD_OUT"
done

e2e_end
