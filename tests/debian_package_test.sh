#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian package with CPack into a scratch folder and checks its
# files and its control fields.
#
#   debian_package_test.sh BUILD_DIR
set -u
build=$(cd "$1" && pwd)
out=$(mktemp -d "${TMPDIR:-/tmp}/marloven-deb.XXXXXX")
trap 'rm -rf "$out"' EXIT
status=0
fail() {
  echo "FAIL: $*"
  status=1
}
command -v dpkg-deb >/dev/null || { echo "FAIL: dpkg-deb is not installed"; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 ||
  { echo "FAIL: cpack failed:"; cat "$out/cpack.log"; exit 1; }
package=$(find "$out" -maxdepth 1 -name '*.deb')
[ "$(echo "$package" | wc -w)" = 1 ] || { echo "FAIL: expected one package, found: $package"; exit 1; }

files=$(dpkg-deb -c "$package" | awk '{ print $NF }')
for file in ./usr/bin/marloven ./usr/share/man/man1/marloven.1; do
  grep -qxF "$file" <<<"$files" || fail "the package lacks $file"
done
[ "$(dpkg-deb -f "$package" Package)" = marloven ] || fail "the package is not named marloven"
dpkg-deb -f "$package" Depends | grep -qw libregina3 || fail "the package does not depend on libregina3"
[ -n "$(dpkg-deb -f "$package" Maintainer)" ] || fail "the package names no maintainer"
[ -n "$(dpkg-deb -f "$package" Description)" ] || fail "the package has no description"
[ $status -eq 0 ] && echo "built $(basename "$package")"
exit $status
