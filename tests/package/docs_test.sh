#!/usr/bin/env bash
# The manual pages and the package's changelog: the pages (quorin(1) and
# quorin-wine-install(1)) render without a warning (as groff and man check
# them) and name the project's version (VERSION in CMakeLists.txt, without
# the commit count the package adds); quorin(1) names every environment
# variable the program reads; the changelog's latest entry is the project's
# version.
set -u
: "${QUORIN_SOURCE_DIR:?}" "${QUORIN_PROJECT_VERSION:?}"
page="$QUORIN_SOURCE_DIR/docs/quorin.1"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

for manual in "$page" "$QUORIN_SOURCE_DIR/docs/quorin-wine-install.1"; do
    name=$(basename "$manual")
    warnings=$(groff -ww -man -Tutf8 -z "$manual" 2>&1)
    [ -z "$warnings" ] || fail "$name: groff -ww warns:"$'\n'"$warnings"
    # The check that lintian makes.
    warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 \
        man --warnings -E UTF-8 -l -Tutf8 -Z "$manual" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "$name: man --warnings warns:"$'\n'"$warnings"
    th=$(grep -m1 '^\.TH ' "$manual")
    [[ "$th" == *"\"Quorin $QUORIN_PROJECT_VERSION\""* ]] ||
        fail "$name: the .TH line does not name Quorin $QUORIN_PROJECT_VERSION: $th"
done

# Every variable that the sources read by name is documented under
# ENVIRONMENT.
environment=$(sed -n '/^\.SH ENVIRONMENT/,/^\.SH /p' "$page")
variables=$(cd "$QUORIN_SOURCE_DIR" &&
    grep -rhoE '(getenv|envValue|qgetenv|qEnvironmentVariable)\("[A-Za-z_][A-Za-z0-9_]*"\)' \
        app platform shared data dialogs | sed -E 's/.*\("(.*)"\)/\1/' | sort -u)
[ -n "$variables" ] || fail "no variable found in the sources: the search is broken"
for v in $variables; do
    grep -qw -- "$v" <<<"$environment" || fail "ENVIRONMENT does not name $v"
done

latest=$(dpkg-parsechangelog -l "$QUORIN_SOURCE_DIR/debian/changelog" -S Version)
[ "$latest" = "$QUORIN_PROJECT_VERSION" ] ||
    fail "debian/changelog's latest version is $latest, the project's $QUORIN_PROJECT_VERSION"

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "package_docs: manual page and changelog agree with the project"
