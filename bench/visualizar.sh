#!/usr/bin/env bash
# How long VISUALIZAR keeps the program after OK (the real xdg-mime and
# xdg-open on a generic desktop), beside xdg-open run to its end.
set -euo pipefail
build=${1:-build-release}
"$build/bench/visualizar"
