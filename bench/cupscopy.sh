#!/usr/bin/env bash
# A raw print job of a 10 MB report to a queue of a private CUPS scheduler,
# beside lp -o raw of the converted file: time until the printer (a listener
# on 127.0.0.1) holds every byte, and peak memory. The private scheduler
# needs root (it hands jobs to backends as user lp): otherwise, or when it
# cannot start, this part is skipped and says so.
set -euo pipefail
build=${1:-build-release}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib/privatecups.sh"
private_cups_start cups
if ! "$build/bench/cupscopy" "$script" "$dir" 10; then
    echo "the scheduler's log:"
    tail -n 20 "$dir/log/error_log" 2>/dev/null || true
    exit 1
fi
