#!/usr/bin/env bash
# Checks a built package: its control fields and contents (dpkg-deb --info,
# --contents), the unpacked program (dpkg -x into a temporary folder): it
# answers --version, and with an empty drive C: it ends with 0 without a
# window; lintian reports no error (its warnings are printed).
#
#   tests/package/check-deb.sh build-release/quorin_1.0_amd64.deb
set -u
deb=${1:?usage: check-deb.sh PACKAGE.deb}
here=$(cd "$(dirname "$0")" && pwd)
version=$(sed -nE 's/^project\(Quorin VERSION ([0-9.]+).*/\1/p' "$here/../../CMakeLists.txt")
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
expect "Section" utils "$(field Section)"
# Found by dpkg-shlibdeps from the libraries the program links.
for dependency in libc6 libqt6widgets6 libqt6printsupport6 libcups2 libsqlite3-0; do
    check "Depends names $dependency: $(field Depends)" contains ", $(field Depends)" ", $dependency ("
done
# The font of the pages, loaded from its files.
check "Depends names fonts-dejavu-core: $(field Depends)" contains ", $(field Depends)," ", fonts-dejavu-core,"
for recommended in xdg-utils libfile-mimeinfo-perl shared-mime-info; do
    check "Recommends names $recommended" contains "$(field Recommends)" "$recommended"
done
for path in ./usr/bin/quorin ./usr/share/man/man1/quorin.1.gz ./usr/share/mime/packages/quorin.xml \
    ./usr/share/doc/quorin/copyright ./usr/share/doc/quorin/changelog.gz \
    ./usr/share/doc/quorin/README.md ./usr/share/doc/quorin/examples/c/RODEDOROD/Tmp0001.IMP \
    ./usr/share/doc/quorin/examples/dosdevices/c:; do
    check "the package holds $path" grep -qxF -- "$path" "$tmp/paths"
done
check "the package holds no .gitignore" test -z "$(grep '\.gitignore$' "$tmp/paths")"

echo "== dpkg -x"
root="$tmp/root"
check "dpkg -x" dpkg -x "$deb" "$root"
program="$root/usr/bin/quorin"
description=$(file -b "$program")
check "the program is stripped: $description" contains "$description" ", stripped"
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

echo "== lintian"
lintian --fail-on error "$deb" >"$tmp/lintian" 2>&1
status=$?
grep -v '^running with root privileges' "$tmp/lintian"
check "lintian reports no error" test "$status" -eq 0 -a -z "$(grep '^E: ' "$tmp/lintian")"

echo "package: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
