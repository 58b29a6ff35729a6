#!/usr/bin/env bash
# The branch table's size (100 and 100,000 branches) beside plain SQLite
# updates, and opens while two other processes post, in both journal modes.
set -euo pipefail
build=${1:-build-release}
"$build/bench/dbsize"
