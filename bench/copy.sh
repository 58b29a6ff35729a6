#!/usr/bin/env bash
# The raw copy of 10 MB and 100 MB report spool files to a regular file and
# to /dev/null, beside cat and the plain 128-byte copy, with peak memory.
set -euo pipefail
build=${1:-build-release}
"$build/bench/copy" 10 100
