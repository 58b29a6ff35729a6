#!/usr/bin/env bash
# Start to the print options dialog on the screen: the program beside a bare
# Qt program that shows a dialog of the same size and controls (baredialog),
# RUNS runs each (15 by default), alternating, on one private Xvfb without a
# window manager, each timed from its start to the dialog's MapNotify
# (mapwait). Prints the medians and their ratio, the fastest run of each
# beside them, and the machine's load before and after (other programs on
# the machine lengthen both; a ratio is worth most on an idle machine).
set -euo pipefail
build=$(cd "${1:?usage: dialogstart.sh BUILD-DIR [RUNS]}" && pwd)
runs=${2:-15}
program=$build/quorin
[ -x "$program" ] || { echo "no program in $build"; exit 1; }

work=$(mktemp -d)
xvfb=""
cleanup() {
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
mkfifo "$work/displayfd"
Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$work/displayfd" 2>/dev/null &
xvfb=$!
read -r -t 20 display <"$work/displayfd"
export DISPLAY=":$display" QT_QPA_PLATFORM=xcb HOME="$work/home"
export XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work/runtime"
unset WAYLAND_DISPLAY
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

# A drive with a report and a printer list of two destinations.
mkdir -p "$work/map" "$work/c"
ln -s "$work/c" "$work/map/c:"
printf 'RELATORIO\r\n' >"$work/c/Tmp0001.IMP"
printf 'C:\\SAIDA\\um.txt\r\nC:\\SAIDA\\dois.txt\r\n' >"$work/c/Printers.txt"
export QUORIN_DOSDEVICES="$work/map"
title="Tipo de Impressão"

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
for ((i = 0; i < runs; i++)); do
    (cd "$work/c" && "$build/bench/mapwait" "$title" "$program") >>"$work/program.ms"
    (cd "$work/c" && "$build/bench/mapwait" "$title" "$build/bench/baredialog" \
        'C:\SAIDA\um.txt' 'C:\SAIDA\dois.txt') >>"$work/bare.ms"
done

median() { sort -n "$1" | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
fastest() { sort -n "$1" | head -n 1; }
p=$(median "$work/program.ms")
b=$(median "$work/bare.ms")
echo "start to the dialog mapped, median of $runs alternating runs on one Xvfb" \
    "(load before: $load_before, after: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores)"
awk -v p="$p" -v b="$b" -v pf="$(fastest "$work/program.ms")" -v bf="$(fastest "$work/bare.ms")" 'BEGIN {
    printf "%-30s %8s %8s\n", "", "median", "fastest"
    printf "%-30s %8.1f %8.1f ms\n", "quorin", p, pf
    printf "%-30s %8.1f %8.1f ms\n", "bare Qt dialog (reference)", b, bf
    printf "%-30s %8.2f %8.2fx\n", "ratio", p / b, pf / bf }'
