#!/usr/bin/env bash
# A report to a raw queue and to a driverless queue (ippeveprinter) of a
# private CUPS scheduler, beside lp of the same file on the same queues: the
# time until each job has ended (bench/cupsfollow.cpp). The copy follows its
# job to the end before it returns; this shows what that costs beside the
# job's own time. Needs root for the private scheduler; otherwise skipped.
set -euo pipefail
build=${1:-build-release}
bench_bin=$(cd "$build" && pwd)/bench/cupsfollow
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib/privatecups.sh"
listener=
private_cups_cleanup() {
    if [ -n "$listener" ]; then
        kill "$listener" 2>/dev/null || true
    fi
}
private_cups_start follow ippeveprinter
export HOME=$dir/home
mkdir -p "$HOME"
# The raw queue's printer: a listener that takes every connection and
# drops the bytes.
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
python3 - "$port" <<'PY' &
import socket, sys, threading
s = socket.socket(); s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(("127.0.0.1", int(sys.argv[1]))); s.listen(8)
def drain(c):
    while c.recv(65536): pass
    c.close()
while True:
    c, _ = s.accept(); threading.Thread(target=drain, args=(c,), daemon=True).start()
PY
listener=$!
"$script" queue "$dir" RAW "socket://127.0.0.1:$port"
eval "$("$script" driverless "$dir" OFFICE application/pdf | sed 's/^/DL_/')"
"$script" queue "$dir" OFFICE "$DL_URI" everywhere
mkdir -p "$dir/spool"
printf 'RELATORIO DE VENDAS\r\nFilial Centro\r\nDescricao      Valor\r\n\f' >"$dir/spool/TmpBench.IMP"
cd "$dir/spool"
"$bench_bin" TmpBench.IMP RAW OFFICE 3
