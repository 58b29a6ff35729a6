#!/usr/bin/env bash
# quorin-wine-install on a prefix of its own (a dosdevices folder and the
# folder behind C:, as wineboot makes them; Wine itself is not needed): the
# launcher linked at the path, folders found in any letter case, a Windows
# program already there left alone unless --force (then kept and put back by
# --uninstall), paths that climb out of the drive refused.
#
# WINE_INSTALL names the command.
set -u
INSTALL=${WINE_INSTALL:?WINE_INSTALL must name quorin-wine-install}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
passed=0
failed=0
check() { # check DESCRIPTION COMMAND...
    local what=$1
    shift
    if "$@"; then
        passed=$((passed + 1))
        echo "ok   $what"
    else
        failed=$((failed + 1))
        echo "FAIL $what"
    fi
}
check_eq() { # check_eq DESCRIPTION EXPECTED ACTUAL
    if [ "$2" == "$3" ]; then
        check "$1" true
    else
        check "$1: expected [$2], got [$3]" false
    fi
}

prefix="$tmp/prefix"
mkdir -p "$prefix/dosdevices" "$prefix/drive_c/Sistema"
ln -s ../drive_c "$prefix/dosdevices/c:"
launcher="$tmp/lib/quorin/quorin-launcher.exe.so"
mkdir -p "$(dirname "$launcher")"
printf 'launcher' >"$launcher"
install() { "$INSTALL" --prefix "$prefix" --launcher "$launcher" "$@" >"$tmp/out" 2>&1; }
exe="$prefix/drive_c/Sistema/QUORIN.EXE"

install 'C:\SISTEMA\QUORIN.EXE'
check_eq "install: exit code" 0 $?
check_eq "install: the existing folder Sistema is used, the link made" "$launcher" "$(readlink "$exe")"
install 'c:/sistema/quorin.exe'
check_eq "again, in other letters: exit code" 0 $?
check_eq "again: one program in the folder, still the link" "QUORIN.EXE -> $launcher" \
    "$(cd "$prefix/drive_c/Sistema" && for f in *; do echo "$f -> $(readlink "$f")"; done)"
install 'C:\Novo\Pasta\QUORIN.EXE'
check_eq "missing folders are made" "$launcher" "$(readlink "$prefix/drive_c/Novo/Pasta/QUORIN.EXE")"

install --uninstall 'C:\SISTEMA\QUORIN.EXE'
check_eq "uninstall: exit code" 0 $?
check "uninstall: the link is gone" test ! -e "$exe" -a ! -L "$exe"
install --uninstall 'C:\SISTEMA\QUORIN.EXE'
check_eq "uninstall with nothing there: exit code" 0 $?

# A Windows program of the suite's own at the path.
printf 'MZ windows program' >"$exe"
install 'C:\SISTEMA\QUORIN.EXE'
check_eq "a program there: refused" 1 $?
check "a program there: the refusal says how to go on" grep -q -- '--force' "$tmp/out"
check_eq "a program there: left as it was" "MZ windows program" "$(cat "$exe")"
install --uninstall 'C:\SISTEMA\QUORIN.EXE'
check_eq "uninstall of a program that is not the launcher: refused" 1 $?
check_eq "... and it is left as it was" "MZ windows program" "$(cat "$exe")"
install --force 'C:\SISTEMA\QUORIN.EXE'
check_eq "--force: exit code" 0 $?
check_eq "--force: the link in its place" "$launcher" "$(readlink "$exe")"
check_eq "--force: the program kept beside it" "MZ windows program" "$(cat "$exe.before-quorin")"
install --uninstall 'C:\SISTEMA\QUORIN.EXE'
check_eq "uninstall after --force: exit code" 0 $?
check_eq "uninstall after --force: the program is back" "MZ windows program" "$(cat "$exe" 2>/dev/null)"
check "uninstall after --force: no copy left" test ! -e "$exe.before-quorin"

# Refusals: each ends with 1 or 2 and makes nothing.
before=$(cd "$tmp" && find . | sort)
for bad in 'C:\..\..\QUORIN.EXE' 'C:\SISTEMA\.\QUORIN.EXE' 'SISTEMA\QUORIN.EXE' 'D:\QUORIN.EXE' \
    'C:\SISTEMA' 'C:\'; do
    install "$bad"
    code=$?
    check "refused: $bad ($code: $(head -n 1 "$tmp/out"))" test "$code" -eq 1 -o "$code" -eq 2
done
"$INSTALL" --prefix "$tmp/nothing" --launcher "$launcher" 'C:\QUORIN.EXE' >"$tmp/out" 2>&1
check_eq "refused: a folder that is no prefix" 1 $?
"$INSTALL" --prefix "$prefix" --launcher "$tmp/none.exe.so" 'C:\QUORIN.EXE' >"$tmp/out" 2>&1
check_eq "refused: no launcher to link to" 1 $?
check_eq "the refusals made nothing" "$before" "$(cd "$tmp" && find . | sort)"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
