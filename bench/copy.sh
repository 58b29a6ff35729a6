#!/usr/bin/env bash
# The raw copy of 10 MB and 100 MB spool files to a file and to /dev/null,
# beside a plain 128-byte copy and sed 's/$/\r/', with peak memory.
set -euo pipefail
build=${1:-build-release}
"$build/bench/copy" 10 100
