#!/usr/bin/env bash
# quorin --render REPORT OUT.pdf, without a display: the pages written, the
# options, and the errors as a GNU tool reports them.
set -u
: "${QUORIN_BIN:?}"
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
expect() { # expect DESCRIPTION EXPECTED ACTUAL
    if [ "$2" != "$3" ]; then
        printf 'FAIL: %s\n  expected: %q\n  actual:   %q\n' "$1" "$2" "$3" >&2
        failures=$((failures + 1))
    fi
}
contains() { # contains DESCRIPTION NEEDLE HAYSTACK
    if [[ "$3" != *"$2"* ]]; then
        printf 'FAIL: %s\n  %q not in:\n%s\n' "$1" "$2" "$3" >&2
        failures=$((failures + 1))
    fi
}
# run ARGS...: the program without a display, in $tmp; out, err, rc there.
run() {
    (cd "$tmp" && exec env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
        timeout 60 "$QUORIN_BIN" "$@") >"$tmp/out" 2>"$tmp/err"
    echo $? >"$tmp/rc"
}
cp "$here/fixtures/vendas-1252.IMP" "$here/fixtures/entrega-cp850.IMP" "$tmp/"

run --render vendas-1252.IMP vendas.pdf
expect "render: exit code" 0 "$(cat "$tmp/rc")"
expect "render: nothing on standard error" "" "$(cat "$tmp/err")"
expect "render: nothing on standard output" "" "$(cat "$tmp/out")"
expect "render: two pages" "Pages:           2" "$(pdfinfo "$tmp/vendas.pdf" | grep '^Pages:')"
contains "render: A4 by default" "595 x 842" "$(pdfinfo "$tmp/vendas.pdf" | grep '^Page size:')"
contains "render: the report's text" "00040 Produto número 40" "$(pdftotext -layout "$tmp/vendas.pdf" -)"
expect "render: the report is unchanged" "" "$(cmp "$tmp/vendas-1252.IMP" "$here/fixtures/vendas-1252.IMP")"

run --media=na_letter_8.5x11in --render entrega-cp850.IMP entrega.pdf --charset CP850
expect "options: exit code" 0 "$(cat "$tmp/rc")"
contains "options: Letter" "612 x 792" "$(pdfinfo "$tmp/entrega.pdf" | grep '^Page size:')"
contains "options: code page 850" "╔═════" "$(pdftotext -layout "$tmp/entrega.pdf" -)"

# 88 lines at ESC 3 27: 11 inches on a 9-pin printer (27/216 inch a line),
# more on a 24-pin one (27/180).
{ printf '\0333\033'; for i in $(seq 88); do printf 'line %d\r\n' "$i"; done; } >"$tmp/nine.IMP"
run --render nine.IMP nine.pdf --pins 9
expect "--pins 9: exit code" 0 "$(cat "$tmp/rc")"
expect "--pins 9: one page" "Pages:           1" "$(pdfinfo "$tmp/nine.pdf" | grep '^Pages:')"
run --render --pins=24 nine.IMP nine.pdf
expect "--pins=24: two pages" "Pages:           2" "$(pdfinfo "$tmp/nine.pdf" | grep '^Pages:')"

run --render --charset cp850 entrega-cp850.IMP -
expect "standard output: exit code" 0 "$(cat "$tmp/rc")"
expect "standard output: a PDF" "%PDF-" "$(head -c 5 "$tmp/out")"

# Labels of one inch (ESC C 6) one under another on a sheet, or each on
# its own with --forms-per-sheet 1.
for i in 1 2 3; do printf '\033C\006Label%s\f' "$i"; done >"$tmp/labels.IMP"
run --render labels.IMP labels.pdf
expect "labels: exit code" 0 "$(cat "$tmp/rc")"
expect "labels: one sheet" "Pages:           1" "$(pdfinfo "$tmp/labels.pdf" | grep '^Pages:')"
run --render labels.IMP labels.pdf --forms-per-sheet 1
expect "labels one a sheet: exit code" 0 "$(cat "$tmp/rc")"
expect "labels one a sheet: three sheets" "Pages:           3" "$(pdfinfo "$tmp/labels.pdf" | grep '^Pages:')"

# The output is never the report, under whatever name: the run is refused
# and the report is left byte for byte (the same name, a symbolic link, a
# hard link, standard output appending to it).
ln -s vendas-1252.IMP "$tmp/link.IMP"
ln "$tmp/vendas-1252.IMP" "$tmp/hard.IMP"
same=(
    "vendas-1252.IMP vendas-1252.IMP|quorin: 'vendas-1252.IMP' and 'vendas-1252.IMP' are the same file"
    "vendas-1252.IMP link.IMP|quorin: 'vendas-1252.IMP' and 'link.IMP' are the same file"
    "link.IMP vendas-1252.IMP|quorin: 'link.IMP' and 'vendas-1252.IMP' are the same file"
    "vendas-1252.IMP hard.IMP|quorin: 'vendas-1252.IMP' and 'hard.IMP' are the same file"
)
for entry in "${same[@]}"; do
    args=${entry%%|*}
    # shellcheck disable=SC2086
    run --render $args
    expect "same file $args: exit code" 1 "$(cat "$tmp/rc")"
    expect "same file $args: the message" "${entry#*|}" "$(cat "$tmp/err")"
    expect "same file $args: the report is whole" "" "$(cmp "$tmp/vendas-1252.IMP" "$here/fixtures/vendas-1252.IMP" 2>&1)"
done
(cd "$tmp" && env -u DISPLAY timeout 60 "$QUORIN_BIN" --render vendas-1252.IMP - >>vendas-1252.IMP 2>"$tmp/err")
expect "same file on standard output: exit code" 1 "$?"
expect "same file on standard output: the message" "quorin: 'vendas-1252.IMP' and '-' are the same file" "$(cat "$tmp/err")"
expect "same file on standard output: the report is whole" "" "$(cmp "$tmp/vendas-1252.IMP" "$here/fixtures/vendas-1252.IMP" 2>&1)"

# A failed run leaves an earlier PDF as it was; a good one replaces it whole,
# with no temporary file left beside it.
printf 'earlier\n' >"$tmp/old.pdf"
run --render missing.IMP old.pdf
expect "failed run: exit code" 1 "$(cat "$tmp/rc")"
expect "failed run: the earlier PDF is kept" "earlier" "$(cat "$tmp/old.pdf")"
run --render vendas-1252.IMP old.pdf
expect "replacing run: exit code" 0 "$(cat "$tmp/rc")"
expect "replacing run: a whole PDF" "Pages:           2" "$(pdfinfo "$tmp/old.pdf" 2>&1 | grep '^Pages:')"
expect "replacing run: no temporary file left" "" "$(cd "$tmp" && ls | grep '^old\.pdf.')"

# A run that renders never starts the job: no other option is taken.
errors=(
    "--render missing.IMP x.pdf|quorin: missing.IMP: No such file or directory"
    "--render . x.pdf|quorin: .: Is a directory"
    "--render vendas-1252.IMP no/such/folder/x.pdf|quorin: no/such/folder/x.pdf: No such file or directory"
    "--render vendas-1252.IMP /dev/full|quorin: /dev/full: No space left on device"
    "--render vendas-1252.IMP x.pdf --charset utf-8|quorin: invalid character set 'utf-8' (windows-1252, cp437, cp850 or cp860)"
    "--render vendas-1252.IMP x.pdf --media=Foolscap|quorin: invalid media 'Foolscap'"
    "--render vendas-1252.IMP x.pdf --pins 18|quorin: invalid pins '18' (9 or 24)"
    "--render vendas-1252.IMP x.pdf --forms-per-sheet=two|quorin: invalid number of forms per sheet 'two'"
    "--render vendas-1252.IMP x.pdf --forms-per-sheet -1|quorin: invalid number of forms per sheet '-1'"
)
for entry in "${errors[@]}"; do
    args=${entry%%|*}
    # shellcheck disable=SC2086
    run $args
    expect "$args: exit code" 1 "$(cat "$tmp/rc")"
    expect "$args: the message" "${entry#*|}" "$(cat "$tmp/err")"
    expect "$args: nothing on standard output" "" "$(cat "$tmp/out")"
done
[ -e "$tmp/x.pdf" ] && { echo "FAIL: a refused run wrote x.pdf" >&2; failures=$((failures + 1)); }

usage=(
    "--render|quorin: missing operand after '--render'"
    "--render vendas-1252.IMP|quorin: missing operand after 'vendas-1252.IMP'"
    "--render a b c|quorin: extra operand 'c'"
    "--render a b --media|quorin: option '--media' requires an argument"
    "--render a b --platform|quorin: unrecognized option '--platform'"
)
for entry in "${usage[@]}"; do
    args=${entry%%|*}
    # shellcheck disable=SC2086
    run $args
    expect "$args: exit code" 1 "$(cat "$tmp/rc")"
    expect "$args: the message" "$(printf '%s\nTry '\''quorin --help'\'' for more information.' "${entry#*|}")" "$(cat "$tmp/err")"
done

# --help names the command; it is answered first.
run --render --help
expect "--help first: exit code" 0 "$(cat "$tmp/rc")"
contains "--help names --render" "      --render REPORT OUT.pdf" "$(cat "$tmp/out")"

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "render_program: all checks passed"
