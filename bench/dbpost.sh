#!/usr/bin/env bash
# Posting records through the branch module's tables beside plain SQLite
# inserts, with and without the flush after each post, in both journal modes,
# and with another connection holding a read transaction during the posts.
set -euo pipefail
build=${1:-build-release}
"$build/bench/dbpost" 200 1000
