#!/usr/bin/env bash
# Posting records through the branch module's tables beside plain SQLite
# inserts, with and without the flush after each post.
set -euo pipefail
build=${1:-build-release}
"$build/bench/dbpost" 200 2000
