#!/usr/bin/env bash
# Page rendering: quorin --render beside CUPS' own text filter, texttopdf,
# on the same reports in the same run, for 10 MB and 50 MB.
#
#   bench/pages.sh [BUILD_DIR]      (default build-release)
#
# The reports (bench/escpreport.cpp): code page 850, pages of 66 lines with
# an expanded title, a box-drawing frame, condensed records with accents and
# bold subtotals; 10 MB are about 2,000 pages. texttopdf reads UTF-8 only
# and no ESC/P: it gets the same report turned into UTF-8 by iconv (escape
# bytes left as they are), which it prints as plain text. Each program runs
# three times; the fastest wall time is printed with its CPU time (user +
# system) and the highest peak resident memory of the runs (/usr/bin/time),
# then the size of the PDF each wrote. The page counts show what each made
# of the report. quorin reads the report whole (as the viewer does), so its
# peak memory holds the report once.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build-release}
quorin="$build/quorin"
generator="$build/bench/escpreport"
texttopdf=/usr/lib/cups/filter/texttopdf
"$here/../scripts/install-deps"
for tool in "$quorin" "$generator" "$texttopdf" /usr/bin/time; do
    [ -x "$tool" ] || { echo "pages: $tool is missing (make build-release?)" >&2; exit 2; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/quorin-pages-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

# measure NAME COMMAND...: fastest wall, its CPU, highest peak memory.
measure() {
    local name=$1 best="" cpu="" peak=0 round line wall user system rss
    shift
    for round in 1 2 3; do
        /usr/bin/time -o "$work/time" -f '%e %U %S %M' "$@" >/dev/null 2>&1
        line=$(tail -n 1 "$work/time")
        read -r wall user system rss <<<"$line"
        if [ -z "$best" ] || awk "BEGIN { exit !($wall < $best) }"; then
            best=$wall
            cpu=$(awk "BEGIN { printf \"%.2f\", $user + $system }")
        fi
        [ "$rss" -gt "$peak" ] && peak=$rss
    done
    printf '%s %s %s' "$best" "$cpu" "$(awk "BEGIN { printf \"%.1f\", $peak / 1024 }")"
}

printf '%-6s  %-46s  %-46s\n' "report" "quorin --render (s wall, s CPU, MB peak, MB out)" \
    "texttopdf (s wall, s CPU, MB peak, MB out)"
for mb in 10 50; do
    report="$work/report-$mb.IMP"
    "$generator" "$mb" "$report"
    iconv -f CP850 -t UTF-8 "$report" >"$work/report-$mb.txt"
    read -r qw qc qm <<<"$(measure quorin "$quorin" --render "$report" "$work/quorin-$mb.pdf" --charset cp850)"
    read -r tw tc tm <<<"$(measure texttopdf env CONTENT_TYPE=text/plain "$texttopdf" 1 bench report 1 "" "$work/report-$mb.txt")"
    "$quorin" --render "$report" "$work/quorin-$mb.pdf" --charset cp850
    CONTENT_TYPE=text/plain "$texttopdf" 1 bench report 1 "" "$work/report-$mb.txt" >"$work/texttopdf-$mb.pdf" 2>/dev/null
    qp=$(pdfinfo "$work/quorin-$mb.pdf" | sed -n 's/^Pages: *//p')
    tp=$(pdfinfo "$work/texttopdf-$mb.pdf" | sed -n 's/^Pages: *//p')
    qs=$(stat -c %s "$work/quorin-$mb.pdf" | awk '{ printf "%.1f", $1 / 1048576 }')
    ts=$(stat -c %s "$work/texttopdf-$mb.pdf" | awk '{ printf "%.1f", $1 / 1048576 }')
    printf '%-6s  %6s %6s %6s %6s  %6s pages      %6s %6s %6s %6s  %6s pages\n' \
        "$mb MB" "$qw" "$qc" "$qm" "$qs" "$qp" "$tw" "$tc" "$tm" "$ts" "$tp"
done
