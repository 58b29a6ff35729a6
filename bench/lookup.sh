#!/usr/bin/env bash
# The spool lookup in folders of 10,000 and 100,000 entries beside
# find | sort -f | tail -n 1 on the same folders, with its peak memory.
set -euo pipefail
build=${1:-build-release}
"$build/bench/lookup" 10000 100000
