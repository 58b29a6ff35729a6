# Sourced by the benchmarks that run jobs through a private CUPS scheduler
# (tests/support/private-cupsd).
#
#   . "$here/lib/privatecups.sh"
#   private_cups_start follow ippeveprinter   # NAME, then programs needed besides cupsd and lp
#
# private_cups_start checks that the scheduler can run here (it needs root:
# it hands jobs to backends as user lp) and that cupsd, lp and the named
# programs are installed; otherwise it says "skipped: ..." and ends the
# script with status 0. It then makes the scheduler's folder $dir
# (quorin-NAME-bench.XXXXXX under $TMPDIR), starts the scheduler, exports
# CUPS_SERVER and IPP_PORT and unsets LPDEST and PRINTER. On exit the
# scheduler is stopped, the function private_cups_cleanup is called when the
# script defines one, and $dir is removed. $script is the private-cupsd
# script, for the queues the benchmark adds.

script=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../tests/support" && pwd)/private-cupsd

private_cups_stop() {
    if declare -F private_cups_cleanup >/dev/null; then
        private_cups_cleanup || true
    fi
    "$script" stop "$dir" >/dev/null 2>&1 || true
    rm -rf "$dir"
}

private_cups_start() {
    local name=$1
    shift
    if [ "$(id -u)" -ne 0 ]; then
        echo "skipped: the private CUPS scheduler needs root"
        exit 0
    fi
    local program
    for program in cupsd lp "$@"; do
        if ! PATH="$PATH:/usr/sbin:/sbin" command -v "$program" >/dev/null; then
            echo "skipped: $program is not installed (scripts/install-deps installs it)"
            exit 0
        fi
    done
    dir=$(mktemp -d "${TMPDIR:-/tmp}/quorin-$name-bench.XXXXXX")
    trap private_cups_stop EXIT
    local settings
    if ! settings=$("$script" start "$dir" 2>"$dir/start.err"); then
        echo "skipped: the private CUPS scheduler did not start: $(tail -n 3 "$dir/start.err")"
        exit 0
    fi
    eval "$settings"
    export CUPS_SERVER IPP_PORT
    unset LPDEST PRINTER
}
