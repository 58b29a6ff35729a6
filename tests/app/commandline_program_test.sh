#!/usr/bin/env bash
# The program answers --help and --version on standard output with exit code
# 0, without a display; any other argument is ignored.
set -u
: "${QUORIN_BIN:?}" "${QUORIN_VERSION:?}"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
check() { # check DESCRIPTION COMMAND...
    local description=$1
    shift
    if ! "$@"; then
        echo "FAIL: $description" >&2
        failures=$((failures + 1))
    fi
}
expect() { # expect DESCRIPTION EXPECTED ACTUAL
    if [ "$2" != "$3" ]; then
        printf 'FAIL: %s\n  expected: %q\n  actual:   %q\n' "$1" "$2" "$3" >&2
        failures=$((failures + 1))
    fi
}
# run ARGS...: the program without a display; out, err, rc in $tmp.
run() {
    (cd "$tmp" && exec env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
        timeout 60 "$QUORIN_BIN" "$@") >"$tmp/out" 2>"$tmp/err"
    echo $? >"$tmp/rc"
}

run --help
expect "--help: exit code" 0 "$(cat "$tmp/rc")"
expect "--help: first line" "Usage: quorin [OPTION]" "$(head -n 1 "$tmp/out")"
check "--help: names --version" grep -q '^      --version  output version information and exit$' "$tmp/out"
expect "--help: last line" "Full documentation: man quorin" "$(tail -n 1 "$tmp/out")"
expect "--help: nothing on standard error" "" "$(cat "$tmp/err")"

expect "--help: the usage lines of every mode" \
    "$(printf '%s\n' "  or:  quorin --render REPORT OUT.pdf [--charset NAME] [--media NAME]" \
        "                [--pins N] [--forms-per-sheet N]" \
        "  or:  quorin --view REPORT [--charset NAME] [--media NAME]" \
        "                [--pins N] [--forms-per-sheet N]" "  or:  quorin --diagnose")" \
    "$(sed -n '2,6p' "$tmp/out")"

# The same words for the same fault in every mode, before any display.
for mode in "--render a.IMP b.pdf" "--view a.IMP"; do
    # shellcheck disable=SC2086
    run $mode --charset utf-8
    expect "$mode: an invalid character set" \
        "quorin: invalid character set 'utf-8' (windows-1252, cp437, cp850 or cp860)" "$(cat "$tmp/err")"
    expect "$mode: exit code" 1 "$(cat "$tmp/rc")"
    # shellcheck disable=SC2086
    run $mode --nonsense
    expect "$mode: an unknown option" \
        "$(printf '%s\n' "quorin: unrecognized option '--nonsense'" "Try 'quorin --help' for more information.")" \
        "$(cat "$tmp/err")"
done
run --diagnose extra
expect "--diagnose: an operand" \
    "$(printf '%s\n' "quorin: extra operand 'extra'" "Try 'quorin --help' for more information.")" \
    "$(cat "$tmp/err")"

for args in "--version" "-platform xcb --vers" "Tmp1.IMP --version --help"; do
    # shellcheck disable=SC2086
    run $args
    expect "$args: exit code" 0 "$(cat "$tmp/rc")"
    expect "$args: version text" \
        "$(printf 'quorin %s\nCopyright (C) 2026 Quorin maintainers. All rights reserved.' "$QUORIN_VERSION")" \
        "$(cat "$tmp/out")"
    expect "$args: nothing on standard error" "" "$(cat "$tmp/err")"
done

# A failed write of the answer is reported and ends with 1.
(cd "$tmp" && env -u DISPLAY timeout 60 "$QUORIN_BIN" --version) >/dev/full 2>"$tmp/err"
expect "--version to a full disk: exit code" 1 "$?"
expect "--version to a full disk: the report" "quorin: write error: No space left on device" \
    "$(cat "$tmp/err")"

# Other arguments are ignored: without a display the program tries to start
# and fails as it does without arguments...
run --nonsense -- --help
expect "other arguments, no display: exit code" 1 "$(cat "$tmp/rc")"
expect "other arguments, no display: nothing on standard output" "" "$(cat "$tmp/out")"
expect "other arguments, no display: one line naming DISPLAY and WAYLAND_DISPLAY" \
    "quorin: no display: neither DISPLAY nor WAYLAND_DISPLAY is set; run it in a graphical session or set DISPLAY" \
    "$(cat "$tmp/err")"
# A Wayland session without Xwayland: still no display the program can use.
(cd "$tmp" && exec env -u DISPLAY -u QT_QPA_PLATFORM WAYLAND_DISPLAY=wayland-0 \
    XDG_SESSION_TYPE=wayland timeout 60 "$QUORIN_BIN") >"$tmp/out" 2>"$tmp/err"
expect "Wayland only: exit code" 1 "$?"
expect "Wayland only: one line" 1 "$(wc -l <"$tmp/err")"
check "Wayland only: names DISPLAY and WAYLAND_DISPLAY" \
    grep -q 'DISPLAY is not set and WAYLAND_DISPLAY alone' "$tmp/err"

# ...and with a platform that needs none, it runs the job: no spool file on an
# empty drive C:, so it ends at once with 0.
mkdir -p "$tmp/map" "$tmp/c"
ln -s "$tmp/c" "$tmp/map/c:"
(cd "$tmp/c" && QT_QPA_PLATFORM=offscreen QUORIN_DOSDEVICES="$tmp/map" \
    timeout 60 "$QUORIN_BIN" --nonsense -h -- --version) >"$tmp/out" 2>"$tmp/err"
expect "other arguments, empty drive: exit code" 0 "$?"
expect "other arguments, empty drive: nothing on standard output" "" "$(cat "$tmp/out")"

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "commandline_program: all checks passed"
