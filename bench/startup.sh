#!/usr/bin/env bash
# Start-up cost of the print settings' 1,500,000-entry line table: the same
# probe program with and without the table, run RUNS times each, side by side
# (wall time per start and resident memory at the end of start-up).
set -euo pipefail
bin=${1:?usage: startup.sh BUILD-DIR [RUNS]}/bench
runs=${2:-200}

measure() {
    local probe=$1 start end rss
    rss=$("$probe")
    start=$(date +%s%N)
    for ((i = 0; i < runs; i++)); do "$probe" >/dev/null; done
    end=$(date +%s%N)
    awk -v name="$2" -v ns="$((end - start))" -v runs="$runs" -v rss="$rss" \
        'BEGIN { printf "%-28s %8.3f ms/start %8s KiB resident\n", name, ns / runs / 1e6, rss }'
}

echo "start-up, $runs runs each"
measure "$bin/startup_probe_without_table" "without the line table"
measure "$bin/startup_probe_with_table" "with the line table"
# For scale: the whole program, start to end, on a drive without a spool file.
drive=$(mktemp -d)
trap 'rm -rf "$drive"' EXIT
mkdir -p "$drive/map" "$drive/c"
ln -s "$drive/c" "$drive/map/c:"
program=$(cd "${bin%/bench}" && pwd)/quorin
if [ -x "$program" ]; then
    start=$(date +%s%N)
    for ((i = 0; i < runs / 10; i++)); do
        (cd "$drive/c" && QT_QPA_PLATFORM=offscreen QUORIN_DOSDEVICES="$drive/map" "$program") 2>/dev/null
    done
    end=$(date +%s%N)
    awk -v ns="$((end - start))" -v runs="$((runs / 10))" \
        'BEGIN { printf "%-28s %8.3f ms/run (offscreen, no spool file)\n", "quorin, whole run", ns / runs / 1e6 }'
fi
size "$bin/startup_probe_with_table" "$bin/startup_probe_without_table" | awk '{print "  " $0}'
