#!/usr/bin/env bash
# The spool lookup over 1,000,000 spool files listed in ascending and in
# descending order, beside find | sort -f | tail -n 1 on the same folders,
# with its peak memory. Needs about 2 GB of tmpfs (/dev/shm) for a while.
set -euo pipefail
build=${1:-build-release}
"$build/bench/lookup" 1000000
