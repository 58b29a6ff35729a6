#!/usr/bin/env bash
# A raw print job of a 10 MB report to a queue of a private CUPS scheduler,
# beside lp -o raw of the converted file: time until the printer (a listener
# on 127.0.0.1) holds every byte, and peak memory. The private scheduler
# needs root (it hands jobs to backends as user lp): otherwise, or when it
# cannot start, this part is skipped and says so.
set -euo pipefail
build=${1:-build-release}
here=$(cd "$(dirname "$0")" && pwd)
script=$here/../tests/support/private-cupsd
if [ "$(id -u)" -ne 0 ]; then
    echo "skipped: the private CUPS scheduler needs root"
    exit 0
fi
if ! PATH="$PATH:/usr/sbin:/sbin" command -v cupsd >/dev/null || ! command -v lp >/dev/null; then
    echo "skipped: cupsd or lp is not installed (scripts/install-deps installs them)"
    exit 0
fi
# The scheduler's folder itself (made passable for lp by the script).
dir=$(mktemp -d "${TMPDIR:-/tmp}/quorin-cups-bench.XXXXXX")
trap '"$script" stop "$dir" >/dev/null 2>&1 || true; rm -rf "$dir"' EXIT
if ! settings=$("$script" start "$dir" 2>"$dir/start.err"); then
    echo "skipped: the private CUPS scheduler did not start: $(tail -n 3 "$dir/start.err")"
    exit 0
fi
eval "$settings"
export CUPS_SERVER IPP_PORT
unset LPDEST PRINTER
if ! "$build/bench/cupscopy" "$script" "$dir" 10; then
    echo "the scheduler's log:"
    tail -n 20 "$dir/log/error_log" 2>/dev/null || true
    exit 1
fi
