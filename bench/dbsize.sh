#!/usr/bin/env bash
# The branch table's size (100 and 100,000 branches) beside plain SQLite
# updates, opens while two other processes post, in both journal modes, and
# RecNo, RecordCount, Last and destroying the module at 100 and 1,000,000
# branches, as ratios.
set -euo pipefail
build=${1:-build-release}
"$build/bench/dbsize"
