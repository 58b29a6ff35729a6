#!/usr/bin/env bash
# Start to the report viewer on the screen, beside a bare Qt program that
# shows a dialog (baredialog, the reference): the viewer on a report of 2
# pages and on one of 20,000 pages, RUNS runs each (9 by default),
# alternating, on one private Xvfb without a window manager, each timed from
# its start to its window's MapNotify (mapwait). Then what a window test pays
# for each look at the viewer: one screenshot of its window (import) and its
# crop (convert), beside a plain dump of the same window (xwd), timed over 10
# shots. Prints medians and the fastest run,
# and the machine's load before and after (other programs on the machine
# lengthen every figure; ratios are worth most on an idle machine).
set -euo pipefail
build=$(cd "${1:?usage: viewerstart.sh BUILD-DIR [RUNS]}" && pwd)
runs=${2:-9}
program=$build/quorin
[ -x "$program" ] || { echo "no program in $build"; exit 1; }

work=$(mktemp -d)
xvfb=""
viewer=""
cleanup() {
    if [ -n "$viewer" ]; then kill "$viewer" 2>/dev/null || true; fi
    if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; fi
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
mkfifo "$work/displayfd"
Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$work/displayfd" >/dev/null 2>&1 &
xvfb=$!
read -r -t 20 display <"$work/displayfd"
export DISPLAY=":$display" QT_QPA_PLATFORM=xcb HOME="$work/home"
export XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work/runtime"
export CUPS_SERVER="$work/no-scheduler.sock"
unset WAYLAND_DISPLAY
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

# Two reports as the suite writes them: 2 pages of 60 lines, and 20,000
# pages of 3 lines.
{
    printf '\033@RELATORIO DE VENDAS\r\n'
    for ((i = 1; i <= 60; i++)); do
        printf '%05d Produto n\372mero %-4d %8d,00\r\n' "$i" "$i" $((i * 37))
        [ "$i" -eq 39 ] && printf '\f'
    done
    printf '\f'
} >"$work/Tmp0001.IMP"
awk 'BEGIN { for (p = 1; p <= 20000; p++) printf "PAGINA %d\r\nlinha 1\r\nlinha 2\r\n\f", p }' \
    >"$work/Tmp2000.IMP"

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
for ((i = 0; i < runs; i++)); do
    "$build/bench/mapwait" "Tmp0001.IMP — page 1 of 2" "$program" --view "$work/Tmp0001.IMP" \
        >>"$work/small.ms"
    "$build/bench/mapwait" "Tmp2000.IMP — page 1 of 20000" "$program" --view \
        "$work/Tmp2000.IMP" >>"$work/large.ms"
    "$build/bench/mapwait" "Tipo de Impressão" "$build/bench/baredialog" 'C:\SAIDA\um.txt' \
        >>"$work/bare.ms"
done

# One look at the viewer as the window tests take it.
"$program" --view "$work/Tmp0001.IMP" >/dev/null 2>&1 &
viewer=$!
win=""
for ((i = 0; i < 200; i++)); do
    win=$(xdotool search --onlyvisible --name '^Tmp0001\.IMP — ' 2>/dev/null | head -n1) || true
    [ -z "$win" ] || break
    sleep 0.05
done
[ -n "$win" ] || { echo "the viewer did not show"; exit 1; }
for ((i = 0; i < 10; i++)); do
    start=$(date +%s%N)
    import -window "$win" "$work/full.png" 2>/dev/null
    middle=$(date +%s%N)
    convert "$work/full.png" -crop 700x500+2+60 +repage "$work/crop.png"
    end=$(date +%s%N)
    echo $(((middle - start) / 1000000)) >>"$work/import.ms"
    echo $(((end - middle) / 1000000)) >>"$work/crop.ms"
    start=$(date +%s%N)
    xwd -silent -id "$win" >"$work/full.xwd"
    echo $((($(date +%s%N) - start) / 1000000)) >>"$work/xwd.ms"
done

median() { sort -n "$1" | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
fastest() { sort -n "$1" | head -n 1; }
b=$(median "$work/bare.ms")
echo "start to the window mapped, median of $runs alternating runs on one Xvfb" \
    "(load before: $load_before, after: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores)"
printf '%-34s %8s %8s %8s\n' "" "median" "fastest" "ratio"
for row in "viewer, 2 pages:small" "viewer, 20,000 pages:large" "bare Qt dialog (reference):bare"; do
    file=$work/${row##*:}.ms
    awk -v name="${row%:*}" -v m="$(median "$file")" -v f="$(fastest "$file")" -v b="$b" \
        'BEGIN { printf "%-34s %8.1f %8.1f %7.2fx\n", name, m, f, m / b }'
done
echo "one look at the viewer's window, 10 times"
for row in "screenshot (import):import" "its crop (convert):crop" "plain window dump (xwd, reference):xwd"; do
    file=$work/${row##*:}.ms
    awk -v name="${row%:*}" -v m="$(median "$file")" -v f="$(fastest "$file")" \
        'BEGIN { printf "%-34s %8.1f %8.1f ms\n", name, m, f }'
done
