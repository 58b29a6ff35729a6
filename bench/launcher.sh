#!/usr/bin/env bash
# The suite's wait for a run of Quorin that ends at once (no spool file),
# RUNS times each way, medians and ratios side by side:
#   direct     the Linux program started and waited for by a shell;
#   launcher   C:\TESTE\QUORIN.EXE (the Wine launcher) started and waited for
#              by a Windows program under Wine (CreateProcessW);
#   trivial    a console Windows program that ends at once, started the same
#              way: the cost of one Wine process start;
#   window     a window Windows program that makes its message queue and
#              ends, started the same way: one start of a program a caller
#              can wait for to become idle (Wine's window side loaded too).
# The ways take turns, run by run, so a load that changes during the bench
# weighs on each alike. The last lines give the launcher's cost over the
# direct run counted in Wine starts of either kind.
# All run offscreen, in a private prefix made first (not timed).
set -euo pipefail
build=$(cd "${1:?usage: launcher.sh BUILD-DIR [RUNS]}" && pwd)
runs=${2:-30}
here=$(cd "$(dirname "$0")" && pwd)
launcher=$build/launcher/quorin-launcher.exe.so
for need in "$launcher" "$build/bench/caller.exe" "$build/bench/trivial.exe" \
    "$build/bench/trivial_window.exe" "$build/quorin"; do
    if [ ! -e "$need" ]; then
        echo "launcher bench skipped: $need was not built (wine64-tools, gcc-mingw-w64-x86-64)"
        exit 0
    fi
done
command -v wineboot >/dev/null || {
    echo "launcher bench skipped: Wine is not installed"
    exit 0
}

scratch=$(mktemp -d)
export WINEPREFIX="$scratch/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" QT_QPA_PLATFORM=offscreen
unset DISPLAY WAYLAND_DISPLAY QUORIN_DOSDEVICES
export XDG_RUNTIME_DIR="$scratch/runtime"
mkdir -p "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
cleanup() {
    wineserver -k 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT
mkdir -p "$WINEPREFIX"
wineserver -p
wineboot -i >/dev/null 2>&1
"$here/../launcher/quorin-wine-install" --prefix "$WINEPREFIX" --launcher "$launcher" 'C:\TESTE\QUORIN.EXE' >/dev/null
cp "$build/bench/trivial.exe" "$WINEPREFIX/drive_c/TESTE/TRIVIAL.EXE"
cp "$build/bench/trivial_window.exe" "$WINEPREFIX/drive_c/TESTE/WINDOW.EXE"
export QUORIN_PROGRAM="$build/quorin"

# One untimed start of each first: the first Wine start loads what the others
# then find in the page cache.
for program in QUORIN TRIVIAL WINDOW; do
    wine "$build/bench/caller.exe" time 1 "C:\\TESTE\\$program.EXE" 'C:\' >/dev/null
done

# wine_start PROGRAM: one timed start of C:\TESTE\PROGRAM.EXE, in ms.
wine_start() {
    wine "$build/bench/caller.exe" time 1 "C:\\TESTE\\$1.EXE" 'C:\' | tr -d '\r'
}
direct=() through=() trivial=() window=()
for ((i = 0; i < runs; i++)); do
    # The direct run: the same program on the same prefix, from the same folder.
    start=$(date +%s%N)
    (cd "$WINEPREFIX/drive_c" && "$build/quorin")
    end=$(date +%s%N)
    direct+=("$(awk -v ns="$((end - start))" 'BEGIN { printf "%.3f", ns / 1e6 }')")
    through+=("$(wine_start QUORIN)")
    trivial+=("$(wine_start TRIVIAL)")
    window+=("$(wine_start WINDOW)")
done

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
d=$(median "${direct[@]}")
l=$(median "${through[@]}")
t=$(median "${trivial[@]}")
w=$(median "${window[@]}")
echo "the caller's wait for a run with no spool file, median of $runs runs each"
awk -v d="$d" -v l="$l" -v t="$t" -v w="$w" 'BEGIN {
    printf "%-44s %9.1f ms\n", "direct: the Linux program from a shell", d
    printf "%-44s %9.1f ms\n", "launcher: C:\\TESTE\\QUORIN.EXE from Wine", l
    printf "%-44s %9.1f ms\n", "trivial: a console Windows program from Wine", t
    printf "%-44s %9.1f ms\n", "window: a window Windows program from Wine", w
    printf "launcher / direct %.2f, launcher / (direct + trivial) %.2f\n", l / d, l / (d + t)
    printf "launcher - direct = %.2f console Wine starts = %.2f window Wine starts\n",
        (l - d) / t, (l - d) / w
}'
