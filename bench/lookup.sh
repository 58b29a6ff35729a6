#!/usr/bin/env bash
# The spool lookup over 1,000,000 spool files listed in ascending and in
# descending order, beside find | sort -f | tail -n 1 on the same folders,
# with its peak memory. Needs about 2 GB of tmpfs (/dev/shm) for a while; the
# folders go, even when the run is stopped.
set -euo pipefail
build=${1:-build-release}
shm=${QUORIN_BENCH_TMPFS:-/dev/shm}
work=()
trap 'rm -rf "${work[@]}"' EXIT
trap 'exit 130' INT TERM
if [ -d "$shm" ] && [ -w "$shm" ] && shmwork=$(mktemp -d "$shm/quorin-lookup.XXXXXX"); then
    work+=("$shmwork")
    export QUORIN_BENCH_TMPFS=$shmwork
fi
tmpwork=$(mktemp -d "${TMPDIR:-/tmp}/quorin-lookup.XXXXXX")
work+=("$tmpwork")
export TMPDIR=$tmpwork
"$build/bench/lookup" 1000000
