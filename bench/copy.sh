#!/usr/bin/env bash
# The raw copy of report spool files (10 MB and 200 MB unless sizes in MB are
# given) to a regular file and to /dev/null, beside cat and the plain
# 128-byte copy, with peak memory and the machine's load around the run.
#
#   bench/copy.sh [BUILD-DIR [MB ...]]     (default: build-release 10 200)
set -euo pipefail
build=${1:-build-release}
shift || true
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(10 200)
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
"$build/bench/copy" "${sizes[@]}"
echo "load after:  $(cut -d' ' -f1-3 /proc/loadavg)"
