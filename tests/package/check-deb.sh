#!/usr/bin/env bash
# Checks a built package: its control fields and contents (dpkg-deb --info,
# --contents); its version, counted here from the git history it was built
# from (VERSION.COMMITS+gHASH); the unpacked program (dpkg -x into a
# temporary folder): hardened as dpkg-buildflags makes it (hardening-check),
# stripped, its debug symbols in the -dbgsym package beside it under its build
# id, it answers --version, and with an empty drive C: it ends with 0 without
# a window; the sample drive's links stay inside the sample and it has no
# output folder to write into; installed into a scratch dpkg root and purged,
# nothing of it is left; it has no conffile (the system-wide map's example is
# under /usr/share/doc/quorin/examples); lintian reports no error (its
# warnings are printed) for it and its -dbgsym package, whose md5sums name
# only files it holds, by relative path, and which installs beside it.
# The Wine launcher's package quorin-wine beside it, when built: it depends on
# the same version of quorin and on Wine, holds the launcher (stripped), the
# install command and its manual page, and lintian reports no error; quorin
# itself does not pull in Wine.
#
#   tests/package/check-deb.sh build-release/quorin_1.0.42+g1a2b3c4_amd64.deb
set -u
deb=${1:?usage: check-deb.sh PACKAGE.deb}
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
base=$(sed -nE 's/^project\(Quorin VERSION ([0-9.]+).*/\1/p' "$source_dir/CMakeLists.txt")
version="$base.$(git -C "$source_dir" rev-list --count HEAD)+g$(git -C "$source_dir" rev-parse --short HEAD)"
arch=$(dpkg --print-architecture)
dbgsym="$(dirname "$deb")/quorin-dbgsym_${version}_${arch}.deb"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

passed=0
failed=0
fail() { echo "FAIL: $*" >&2; failed=$((failed + 1)); }
check() { # check DESCRIPTION COMMAND...
    local description=$1
    shift
    if "$@"; then passed=$((passed + 1)); else fail "$description"; fi
}
expect() { # expect DESCRIPTION EXPECTED ACTUAL
    check "$1"$'\n'"  expected: $2"$'\n'"  actual:   $3" test "$2" = "$3"
}
contains() { [[ "$1" == *"$2"* ]]; }

echo "== dpkg-deb --info $deb"
check "dpkg-deb --info" dpkg-deb --info "$deb"
echo "== dpkg-deb --contents $deb"
check "dpkg-deb --contents" dpkg-deb --contents "$deb"
dpkg-deb --contents "$deb" | awk '{print $6}' >"$tmp/paths"

field() { dpkg-deb --field "$deb" "$1"; }
expect "Package" quorin "$(field Package)"
expect "Version" "$version" "$(field Version)"
check "the version is VERSION.COMMITS+gHASH: $(field Version)" \
    grep -qE '^[0-9]+\.[0-9]+\.[0-9]+\+g[0-9a-f]{7,}$' <<<"$(field Version)"
expect "Section" utils "$(field Section)"
# Found by dpkg-shlibdeps from the libraries the program links, and libcups2,
# which the program loads when it first prints through CUPS.
for dependency in libc6 libqt6widgets6 libqt6printsupport6 libcups2 libsqlite3-0 libharfbuzz-subset0; do
    check "Depends names $dependency: $(field Depends)" contains ", $(field Depends)" ", $dependency ("
done
# The font of the pages, loaded from its files.
for font in fonts-dejavu-core fonts-dejavu-extra; do
    check "Depends names $font: $(field Depends)" contains ", $(field Depends)," ", $font,"
done
check "Depends names libfile-mimeinfo-perl: $(field Depends)" contains ", $(field Depends)," ", libfile-mimeinfo-perl,"
check "the triggers refresh the desktop database" \
    eval 'dpkg-deb --info "$deb" triggers | grep -qx "activate-noawait /usr/share/applications"'
check "postinst refreshes the desktop database" \
    eval 'dpkg-deb --info "$deb" postinst | grep -q "update-desktop-database"'
for recommended in xdg-utils shared-mime-info desktop-file-utils cups-client; do
    check "Recommends names $recommended: $(field Recommends)" contains ", $(field Recommends)," ", $recommended,"
done
expect "Suggests" cups "$(field Suggests)"
# apt show's text says what the program does: page printers get pages, the
# viewer is Quorin's own, which shows the pages the printer prints.
description=$(field Description | tr '\n' ' ' | tr -s ' ')
expect "Description's summary" "prints or views the suite's last report spool file" \
    "$(field Description | head -n 1)"
for phrase in "drawn as PDF pages" "to a page printer" "to its report viewer, which shows the report's pages as the printer prints them"; do
    check "Description says: $phrase" contains "$description" "$phrase"
done
expect "no conffiles" "" "$(dpkg-deb --info "$deb" conffiles 2>/dev/null)"
check "the package holds nothing under /etc" test -z "$(grep '^\./etc/.' "$tmp/paths")"
check "preinst removes the earlier layout's conffile" \
    eval 'dpkg-deb --info "$deb" preinst | grep -q "rm_conffile /etc/quorin/dosdevices.example"'
for path in ./usr/bin/quorin ./usr/share/man/man1/quorin.1.gz ./usr/share/mime/packages/quorin.xml \
    ./usr/share/applications/quorin-viewer.desktop \
    ./usr/share/doc/quorin/copyright ./usr/share/doc/quorin/changelog.gz \
    ./usr/share/doc/quorin/README.md ./usr/share/doc/quorin/examples/c/RODEDOROD/Tmp0001.IMP \
    ./usr/share/doc/quorin/examples/dosdevices/c: ./usr/share/doc/quorin/examples/dosdevices.example; do
    check "the package holds $path" grep -qxF -- "$path" "$tmp/paths"
done
dpkg-deb --info "$deb" md5sums | awk '{print "./" $2}' | sort >"$tmp/md5sums"
check "md5sums names files by relative path, each one the package holds" \
    test -s "$tmp/md5sums" -a -z "$(sort "$tmp/paths" | comm -13 - "$tmp/md5sums")"
check "the package holds no .gitignore" test -z "$(grep '\.gitignore$' "$tmp/paths")"
# Run in place, even as root, the sample writes nothing under /usr/share/doc:
# its destinations are in C:\SAIDA, which only the user's copy has.
check "the package holds no sample output folder C:\\SAIDA" \
    test -z "$(grep -i '/examples/c/saida' "$tmp/paths")"

echo "== dpkg -x"
root="$tmp/root"
check "dpkg -x" dpkg -x "$deb" "$root"
program="$root/usr/bin/quorin"
description=$(file -b "$program")
check "the program is stripped: $description" contains "$description" ", stripped"
echo "== hardening-check"
# Control-flow protection is not asked for: a program linked on Debian 12
# never carries its mark, as the C library's start files there lack it.
hardening-check --nocfprotection "$program"
check "hardening-check: PIE, stack protector, fortify, relro, bind-now" test $? -eq 0

# Every link of the sample drive leads to a place inside the sample (z: -> /
# once made `du -L` and `find -L` walk the whole disk from the doc folder).
examples=$(realpath "$root/usr/share/doc/quorin/examples")
while IFS= read -r -d '' link; do
    target=$(realpath -m -- "$link")
    check "${link#"$root"} -> $(readlink -- "$link") stays inside the sample" \
        contains "$target/" "$examples/"
done < <(find "$examples" -type l -print0)

echo "== dpkg-deb --info $dbgsym"
check "the debug symbols' package is beside the package" test -f "$dbgsym"
dpkg-deb --info "$dbgsym" >/dev/null 2>&1 || fail "dpkg-deb --info $dbgsym"
expect "dbgsym Package" quorin-dbgsym "$(dpkg-deb --field "$dbgsym" Package 2>/dev/null)"
expect "dbgsym Version" "$version" "$(dpkg-deb --field "$dbgsym" Version 2>/dev/null)"
expect "dbgsym Depends" "quorin (= $version)" "$(dpkg-deb --field "$dbgsym" Depends 2>/dev/null)"
build_id=$(readelf -n "$program" | sed -nE 's/.*Build ID: ([0-9a-f]+).*/\1/p')
debug_file="./usr/lib/debug/.build-id/${build_id:0:2}/${build_id:2}.debug"
check "the program has a build id" test -n "$build_id"
expect "the dbgsym package holds the program's symbols by build id, and its doc link" \
    "$debug_file"$'\n'"./usr/share/doc/quorin-dbgsym" \
    "$(dpkg-deb --contents "$dbgsym" 2>/dev/null | awk '$1 !~ /^d/ {print $6}' | sort)"
dpkg-deb --info "$dbgsym" md5sums >"$tmp/dbgsym-md5sums" 2>/dev/null
expect "the dbgsym package's md5sums names its one file, by relative path" \
    "${debug_file#./}" "$(awk '{print $2}' "$tmp/dbgsym-md5sums")"
dpkg -x "$dbgsym" "$tmp/dbgsym" 2>/dev/null
description=$(file -b "$tmp/dbgsym/$debug_file" 2>&1)
check "the debug file has the debug information: $description" contains "$description" "with debug_info"
check "the program names its debug file ${build_id:2}.debug" \
    contains "$(readelf -p .gnu_debuglink "$program" 2>/dev/null)" " ${build_id:2}.debug"
gzip -dc "$root/usr/share/doc/quorin/changelog.gz" >"$tmp/changelog"
expect "changelog version" "$version" "$(dpkg-parsechangelog -l "$tmp/changelog" -S Version)"
gzip -dc "$root/usr/share/man/man1/quorin.1.gz" >"$tmp/quorin.1"
expect "the installed manual page renders without warnings" "" \
    "$(groff -ww -man -Tutf8 -z "$tmp/quorin.1" 2>&1)"

out=$(env -u DISPLAY -u WAYLAND_DISPLAY timeout 60 "$program" --version)
expect "--version: exit code" 0 "$?"
expect "--version: first line" "quorin $version" "$(head -n 1 <<<"$out")"

# No spool file: a map whose c: is an empty folder. The offscreen platform
# needs no display; a window would wait for the user, so ending with 0
# before the deadline shows that none was opened.
mkdir -p "$tmp/map" "$tmp/c"
ln -s "$tmp/c" "$tmp/map/c:"
(cd "$tmp/c" && QT_QPA_PLATFORM=offscreen QUORIN_DOSDEVICES="$tmp/map" timeout 60 "$program") \
    >"$tmp/run.out" 2>"$tmp/run.err"
expect "no spool file: exit code" 0 "$?"
expect "no spool file: nothing on standard output" "" "$(cat "$tmp/run.out")"

echo "== dpkg --install, --remove, --purge into a scratch root"
# A dpkg database of its own: the package and nothing else; no maintainer
# script runs chrooted (--force-script-chrootless), dependencies are not
# there (--force-depends).
scratch="$tmp/scratch"
mkdir -p "$scratch/var/lib/dpkg/info" "$scratch/var/lib/dpkg/updates"
touch "$scratch/var/lib/dpkg/status" "$scratch/var/lib/dpkg/available"
in_scratch() { dpkg --root="$scratch" --force-not-root --force-depends --force-script-chrootless "$@"; }
leftovers() { (cd "$scratch" && find . -mindepth 1 ! -path ./var ! -path ./var/lib ! -path './var/lib/dpkg*' | sort); }
in_scratch --install "$deb" >"$tmp/dpkg.log" 2>&1 || fail "dpkg --install: $(cat "$tmp/dpkg.log")"
check "installed: the program" test -x "$scratch/usr/bin/quorin"
check "installed: the system map's example" \
    test -f "$scratch/usr/share/doc/quorin/examples/dosdevices.example"
in_scratch --install "$dbgsym" >"$tmp/dpkg.log" 2>&1 || fail "dpkg --install dbgsym: $(cat "$tmp/dpkg.log")"
check "installed: the debug symbols beside the program" test -f "$scratch/$debug_file"
in_scratch --remove quorin-dbgsym quorin >"$tmp/dpkg.log" 2>&1 || fail "dpkg --remove: $(cat "$tmp/dpkg.log")"
expect "after remove: nothing is left" "" "$(leftovers)"
in_scratch --purge quorin-dbgsym quorin >"$tmp/dpkg.log" 2>&1 || fail "dpkg --purge: $(cat "$tmp/dpkg.log")"
expect "after purge: nothing is left" "" "$(leftovers)"
expect "after purge: dpkg knows nothing of it" "" \
    "$(ls "$scratch/var/lib/dpkg/info" | grep '^quorin' ; dpkg-query --admindir="$scratch/var/lib/dpkg" -W 'quorin*' 2>/dev/null)"

# lintian FILE: no error (its warnings are printed).
lintian_clean() {
    echo "== lintian $1"
    lintian --fail-on error "$1" >"$tmp/lintian" 2>&1
    local status=$?
    grep -v '^running with root privileges' "$tmp/lintian"
    check "lintian reports no error for $(basename "$1")" test "$status" -eq 0 -a -z "$(grep '^E: ' "$tmp/lintian")"
}
lintian_clean "$deb"
lintian_clean "$dbgsym"

wine_deb="$(dirname "$deb")/quorin-wine_${version}_${arch}.deb"
echo "== $wine_deb"
for relation in Depends Recommends Suggests; do
    check "quorin's $relation do not name Wine: $(field $relation)" \
        test -z "$(field $relation | grep -i wine)"
done
if [ -f "$wine_deb" ]; then
    wine_field() { dpkg-deb --field "$wine_deb" "$1"; }
    expect "quorin-wine Package" quorin-wine "$(wine_field Package)"
    expect "quorin-wine Version" "$version" "$(wine_field Version)"
    for dependency in "quorin (= $version)" "wine (>= 8.0)" "wine64 (>= 8.0)"; do
        check "quorin-wine Depends names $dependency: $(wine_field Depends)" \
            contains ", $(wine_field Depends)," ", $dependency,"
    done
    dpkg-deb --contents "$wine_deb" | awk '{print $6}' >"$tmp/wine-paths"
    for path in ./usr/lib/quorin/quorin-launcher.exe.so ./usr/bin/quorin-wine-install \
        ./usr/share/man/man1/quorin-wine-install.1.gz; do
        check "quorin-wine holds $path" grep -qxF -- "$path" "$tmp/wine-paths"
    done
    check "quorin-wine holds nothing of quorin" test -z "$(grep -xF ./usr/bin/quorin "$tmp/wine-paths")"
    dpkg -x "$wine_deb" "$tmp/wine-root"
    description=$(file -b "$tmp/wine-root/usr/lib/quorin/quorin-launcher.exe.so")
    check "the launcher is stripped: $description" contains "$description" ", stripped"
    check "quorin-wine-install --help answers" "$tmp/wine-root/usr/bin/quorin-wine-install" --help
    lintian_clean "$wine_deb"
    wine_dbgsym="$(dirname "$deb")/quorin-wine-dbgsym_${version}_${arch}.deb"
    check "the launcher's debug symbols' package is beside it" test -f "$wine_dbgsym"
    [ -f "$wine_dbgsym" ] && lintian_clean "$wine_dbgsym"
else
    echo "no quorin-wine package beside the package (built without winegcc)"
fi

echo "package: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
