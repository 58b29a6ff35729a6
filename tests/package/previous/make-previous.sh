#!/usr/bin/env bash
# Makes a package in the earlier layout of quorin from a built package, for
# the upgrade test: the same files and control fields, but the version
# 1.0.1+g0000000 (older than any built one) and the system-wide drive map's
# example as the conffile /etc/quorin/dosdevices.example, with the maintainer
# scripts, triggers and conffiles of that layout (the files beside this one).
#
#   tests/package/previous/make-previous.sh NEW.deb OUT.deb
set -euo pipefail
new=${1:?usage: make-previous.sh NEW.deb OUT.deb}
out=${2:?usage: make-previous.sh NEW.deb OUT.deb}
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
root="$tmp/root"
dpkg-deb -x "$new" "$root"
mkdir -p "$root/etc/quorin" "$root/DEBIAN"
mv "$root/usr/share/doc/quorin/examples/dosdevices.example" "$root/etc/quorin/dosdevices.example"
dpkg-deb --field "$new" | sed -E 's/^Version: .*/Version: 1.0.1+g0000000/' >"$root/DEBIAN/control"
grep -qx 'Version: 1.0.1+g0000000' "$root/DEBIAN/control"
install -m 0644 "$here/conffiles" "$here/triggers" "$root/DEBIAN/"
install -m 0755 "$here/postinst" "$here/postrm" "$root/DEBIAN/"
(cd "$root" && find . -path ./DEBIAN -prune -o -path ./etc -prune -o -type f -printf '%P\0' |
    LC_ALL=C sort -z | xargs -0 md5sum) >"$root/DEBIAN/md5sums"
dpkg-deb --root-owner-group -Zxz --build "$root" "$out" >/dev/null
