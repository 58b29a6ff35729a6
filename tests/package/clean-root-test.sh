#!/usr/bin/env bash
# The package on a new administrator's machine: mmdebstrap builds a clean
# Debian 12 root from this machine's own apt sources (and its apt settings
# for reaching them), and in it, as root:
#   - apt installs the built package with its dependencies and recommended
#     packages, as `apt install ./quorin_*.deb` does;
#   - `quorin --version` names the package's version, without a display;
#   - `man quorin` shows the manual page;
#   - the sample job under Xvfb: a user runs the README's one-line copy of
#     the sample drive and prints the sample report to C:\SAIDA, which then
#     holds the report; run in place as root, the same job fails with the
#     error box and writes nothing under /usr/share/doc;
#   - `quorin --view` shows the sample report in a window that Escape closes
#     (skipped, with a message, when the program has no --view);
#   - `apt purge` leaves nothing of the package: the tree holds the same
#     names as before the package was installed.
# Prints each check, then the seconds it took. Needs root (mmdebstrap's root
# mode and a chroot) and the package archive reachable.
#
# Before those checks, the upgrade from the earlier package layout (the
# system-wide map's example as the conffile /etc/quorin/dosdevices.example;
# tests/package/previous/ makes such a package from the built one): apt
# installs the earlier package, then upgrades it to the built packages from a
# local apt repository made as the README tells an administrator
# (apt-ftparchive, a file: source with [trusted=yes]): the unchanged conffile
# is removed, and, upgraded once more from the earlier package, an edited one
# is kept as dosdevices.example.dpkg-bak; the -dbgsym package installs from
# the repository beside the program, its debug file matching the program.
#
#   tests/package/clean-root-test.sh build-release/quorin_1.0.42+g1a2b3c4_amd64.deb
#
# The packages mmdebstrap and apt fetch are kept in CACHE (default: the
# folder clean-root-cache beside the package) and used again by the next run.
set -euo pipefail

# ---------------------------------------------------------------------------
# Inside the root: `clean-root-test.sh --inside PACKAGE.deb`, with
# xsession.sh, quorin-previous.deb (the earlier layout) and repo/ (the
# packages for the local repository) beside it.
inside() {
    local deb=$1 here
    here=$(dirname "$deb")
    # shellcheck source=../support/xsession.sh
    source "$here/xsession.sh"
    set +e
    export DEBIAN_FRONTEND=noninteractive
    local version
    version=$(dpkg-deb --field "$deb" Version)

    # run_bg NAME COMMAND...: runs COMMAND in the background; its pid lands in
    # $E2E_TMP/NAME.pid, its output in NAME.out, its exit code in NAME.rc.
    run_bg() {
        local name=$1
        shift
        (
            "$@" >"$E2E_TMP/$name.out" 2>&1 &
            echo $! >"$E2E_TMP/$name.pid"
            wait $!
            echo $? >"$E2E_TMP/$name.rc"
        ) &
        E2E_PIDS+=("$!")
        E2E_PIDFILES+=("$E2E_TMP/$name.pid")
        wait_for 10 test -s "$E2E_TMP/$name.pid"
    }

    # The tree's names, but for what changes by itself (logs, caches, the
    # package database, scratch and home folders).
    snapshot() {
        find / -xdev \( -path /proc -o -path /sys -o -path /dev -o -path /run -o -path /tmp \
            -o -path /var/tmp -o -path /var/log -o -path /var/cache -o -path /var/lib/apt \
            -o -path /var/lib/dpkg -o -path /root -o -path /home -o -path "$here" \) -prune \
            -o -print | sort
    }

    # What the package needs and recommends first, so that the tree before
    # and after the package differs by the package alone.
    echo "== $(date -u +%T) apt-get satisfy: the package's dependencies and recommended packages"
    local needs recommends
    needs=$(dpkg-deb --field "$deb" Depends)
    recommends=$(dpkg-deb --field "$deb" Recommends)
    apt-get satisfy -y -q "$needs${recommends:+, $recommends}" >"$here/satisfy.log" 2>&1 ||
        { cat "$here/satisfy.log"; exit 1; }
    useradd --create-home --shell /bin/bash tester
    snapshot >"$here/before"

    e2e_begin
    local previous=1.0.1+g0000000 conffile=/etc/quorin/dosdevices.example
    echo "== $(date -u +%T) apt-get install the earlier layout's package"
    apt-get install -y -q "$here/quorin-previous.deb" >"$E2E_TMP/install.log" 2>&1
    local rc=$?
    check_eq "apt installs the earlier package" "0 $previous" \
        "$rc $(dpkg-query -W -f='${Version}' quorin 2>/dev/null)"
    check "apt installs nothing but the package" \
        grep -q '^0 upgraded, 1 newly installed' "$E2E_TMP/install.log"
    check "the earlier package has the conffile $conffile" \
        grep -q "^ $conffile " <<<"$(dpkg-query -W -f='${Conffiles}' quorin)"

    # The README's local repository, on this machine's disk: its commands as
    # the README gives them, between the lines that open and close them.
    echo "== $(date -u +%T) a local apt repository, apt-get upgrade"
    local recipe
    recipe=$(sed -n '/^    # The office.s repository: begin/,/^    # The office.s repository: end/p' \
        /usr/share/doc/quorin/README.md | sed 's/^    //')
    check "the README gives the local repository's commands" test -n "$recipe"
    mkdir -p /srv/quorin
    cp "$here"/repo/* /srv/quorin/
    bash -euc "$recipe" >"$E2E_TMP/repo.log" 2>&1
    check_eq "the README's repository commands succeed" 0 "$?" || cat "$E2E_TMP/repo.log"
    # upgrade SITUATION: apt upgrades quorin from the repository.
    upgrade() {
        apt-get upgrade -y -q >"$E2E_TMP/upgrade.log" 2>&1
        rc=$?
        check_eq "$1: apt upgrades the package" "0 $version" \
            "$rc $(dpkg-query -W -f='${Version}' quorin 2>/dev/null)" || cat "$E2E_TMP/upgrade.log"
        check "$1: apt upgrades the package alone" \
            grep -q '^1 upgraded, 0 newly installed, 0 to remove' "$E2E_TMP/upgrade.log"
        check_eq "$1: the new package has no conffile" "" "$(dpkg-query -W -f='${Conffiles}' quorin)"
        check "$1: the map's example is among the examples" \
            test -f /usr/share/doc/quorin/examples/dosdevices.example
    }
    upgrade "unchanged conffile"
    check_eq "unchanged conffile: /etc/quorin is gone" "" "$(find /etc/quorin 2>&1 | grep -v 'No such file')"
    echo "== $(date -u +%T) back to the earlier package, the conffile edited, apt-get upgrade"
    apt-get install -y -q --allow-downgrades "$here/quorin-previous.deb" >"$E2E_TMP/install.log" 2>&1
    check_eq "apt installs the earlier package again" "0 $previous" \
        "$? $(dpkg-query -W -f='${Version}' quorin 2>/dev/null)"
    echo "# lpt1 is the office's printer" >>"$conffile"
    upgrade "edited conffile"
    check_eq "edited conffile: kept as $conffile.dpkg-bak, the edit in it" "# lpt1 is the office's printer" \
        "$(tail -n 1 "$conffile.dpkg-bak" 2>&1)"
    check "edited conffile: $conffile itself is gone" test ! -e "$conffile"

    echo "== $(date -u +%T) apt-get install quorin-dbgsym"
    apt-get install -y -q quorin-dbgsym >"$E2E_TMP/dbgsym.log" 2>&1
    check_eq "apt installs the debug symbols from the repository" "0 $version" \
        "$? $(dpkg-query -W -f='${Version}' quorin-dbgsym 2>/dev/null)" || cat "$E2E_TMP/dbgsym.log"
    local debug_file
    debug_file=$(dpkg -L quorin-dbgsym | grep '\.debug$')
    check "the debug file is named by the program's build id: $debug_file" \
        grep -q "Build ID: $(basename "$(dirname "$debug_file")")$(basename "$debug_file" .debug)" \
        <<<"$(LC_ALL=C readelf -n /usr/bin/quorin 2>/dev/null)"

    check_eq "--version without a display" "quorin $version" \
        "$(env -u DISPLAY quorin --version 2>&1 | head -n 1)"
    local page
    page=$(MANWIDTH=80 man -P cat quorin 2>&1)
    check "man quorin shows the manual page" grep -q '^ *quorin - ' <<<"$page"

    # The README's one-line copy of the sample, as a user in a home of their
    # own, printing to C:\SAIDA\Impressora2.txt.
    local line
    line=$(grep -m1 '^ *cp -r /usr/share/doc/quorin/examples ' /usr/share/doc/quorin/README.md | sed 's/^ *//')
    check "the README gives the one-line copy of the sample" test -n "$line"
    local report=/usr/share/doc/quorin/examples/c/RODEDOROD/Tmp0001.IMP
    chmod 0755 "$E2E_TMP"
    cd /home/tester
    run_bg copy runuser -u tester -- env HOME=/home/tester DISPLAY="$DISPLAY" QT_QPA_PLATFORM=xcb bash -c "$line"
    cd /
    local dialog
    dialog=$(wait_window '^Tipo de Impress' 60)
    check "the sample copy: the dialog is shown" test -n "$dialog"
    if [ -n "$dialog" ] && wait_focus "$dialog" 10; then
        press Up Tab space
    fi
    wait_for 60 test -s "$E2E_TMP/copy.rc"
    check_eq "the sample copy: exit code" 0 "$(cat "$E2E_TMP/copy.rc" 2>/dev/null)" ||
        cat "$E2E_TMP/copy.out"
    check "the sample copy: C:\\SAIDA\\Impressora2.txt holds the report" \
        cmp "$report" /home/tester/quorin-sample/c/SAIDA/Impressora2.txt

    # In place, as root: the sample has no C:\SAIDA, so the job stops with the
    # error box (the program stays until it is closed) and nothing is written.
    touch "$E2E_TMP/mark"
    run_bg inplace env QUORIN_DOSDEVICES=/usr/share/doc/quorin/examples/dosdevices quorin
    dialog=$(wait_window '^Tipo de Impress' 60)
    check "in place as root: the dialog is shown" test -n "$dialog"
    if [ -n "$dialog" ] && wait_focus "$dialog" 10; then
        press Up Tab space
    fi
    check "in place as root: the error box is shown" test -n "$(wait_window '^quorin$' 30)"
    check_eq "in place as root: nothing is written under /usr/share/doc" "" \
        "$(find /usr/share/doc/quorin -newer "$E2E_TMP/mark")"
    stop_pid "$(cat "$E2E_TMP/inplace.pid")"

    if quorin --help 2>&1 | grep -q -- '--view'; then
        run_bg view quorin --view "$report"
        local viewer
        viewer=$(wait_window 'Tmp0001' 60)
        check "quorin --view: the report's window is shown" test -n "$viewer"
        if [ -n "$viewer" ] && wait_focus "$viewer" 10; then
            press Escape
        fi
        wait_for 30 test -s "$E2E_TMP/view.rc"
        check_eq "quorin --view: Escape closes it, exit code 0" 0 "$(cat "$E2E_TMP/view.rc" 2>/dev/null)"
    else
        echo "SKIP quorin --view: this build of the program has no viewer (--help does not name --view)"
    fi

    echo "== $(date -u +%T) apt-get purge quorin quorin-dbgsym"
    apt-get purge -y -q quorin quorin-dbgsym >"$E2E_TMP/purge.log" 2>&1
    check_eq "apt purges the packages" "0" "$?"
    rm -rf /srv/quorin /etc/apt/sources.list.d/quorin.list
    snapshot >"$E2E_TMP/after"
    check_eq "after purge: the tree holds the same names as before the package" "" \
        "$(diff "$here/before" "$E2E_TMP/after")"
    e2e_end
}

if [ "${1:-}" = --inside ]; then
    inside "${2:?--inside needs the package}"
    exit
fi

# ---------------------------------------------------------------------------
# Outside: build the root and run the checks above in it.
deb=$(realpath "${1:?usage: clean-root-test.sh PACKAGE.deb [CACHE]}")
cache=$(realpath -m "${2:-$(dirname "$deb")/clean-root-cache}")
here=$(cd "$(dirname "$0")" && pwd)
if [ "$(id -u)" -ne 0 ]; then
    echo "clean-root-test: needs root (mmdebstrap builds the root in its root mode)" >&2
    exit 2
fi
command -v mmdebstrap >/dev/null || {
    echo "clean-root-test: mmdebstrap is missing (scripts/install-deps installs it)" >&2
    exit 2
}
started=$SECONDS

# This machine's apt sources, as they are, and its settings for reaching them.
mirrors=()
if grep -qE '^[[:space:]]*deb[[:space:]]' /etc/apt/sources.list 2>/dev/null; then
    mirrors+=(/etc/apt/sources.list)
fi
for f in /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && mirrors+=("$f")
done
if [ ${#mirrors[@]} -eq 0 ]; then
    echo "clean-root-test: this machine has no apt sources" >&2
    exit 2
fi
aptopts=()
while IFS= read -r setting; do
    aptopts+=("--aptopt=$setting")
done < <(apt-config dump | grep -E '^Acquire::(Check-Valid-Until|Check-Date|https?::Proxy|Retries) ' || true)

mkdir -p "$cache"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$deb" "$here/../support/xsession.sh" "$0" "$work/"
# The earlier layout's package, and the repository's packages: the program
# and its debug symbols.
"$here/previous/make-previous.sh" "$deb" "$work/quorin-previous.deb"
version=$(dpkg-deb --field "$deb" Version)
arch=$(dpkg-deb --field "$deb" Architecture)
mkdir "$work/repo"
cp "$deb" "$work/repo/"
cp "$(dirname "$deb")/quorin-dbgsym_${version}_${arch}.deb" "$work/repo/"
inside_dir=/root/clean-root

echo "== $(date -u +%T) mmdebstrap: a clean Debian 12 root"
mmdebstrap --mode=root --variant=apt --quiet \
    --include=passwd,man-db,xvfb,xauth,xdotool,x11-utils,fonts-dejavu-core,apt-utils,binutils \
    "${aptopts[@]}" \
    --skip=download/empty --skip=essential/unlink \
    --setup-hook='mkdir -p "$1/var/cache/apt/archives"' \
    --setup-hook="sync-in $cache /var/cache/apt/archives" \
    --customize-hook="mkdir -p \"\$1$inside_dir\"" \
    --customize-hook="sync-in $work $inside_dir" \
    --customize-hook="chroot \"\$1\" bash $inside_dir/$(basename "$0") --inside $inside_dir/$(basename "$deb")" \
    --customize-hook="sync-out /var/cache/apt/archives $cache" \
    bookworm /dev/null "${mirrors[@]}"
echo "clean-root-test: $((SECONDS - started)) s"
