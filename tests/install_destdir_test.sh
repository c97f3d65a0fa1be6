#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the build into a staging folder through DESTDIR, as a packager
# does, and checks that the program and the compressed manual page land
# under the prefix and that the installed program runs.
#
#   install_destdir_test.sh BUILD_DIR CONFIG SOURCE_DIR
set -u
build=$(cd "$1" && pwd)
config=$2
src=$(cd "$3" && pwd)
stage=$(mktemp -d "${TMPDIR:-/tmp}/marloven-install.XXXXXX")
log=$(mktemp "${TMPDIR:-/tmp}/marloven-install-log.XXXXXX")
trap 'rm -rf "$stage" "$log"' EXIT
status=0
fail() {
  echo "FAIL: $*"
  status=1
}

DESTDIR=$stage cmake --install "$build" --prefix /usr --config "$config" >"$log" 2>&1 ||
  fail "cmake --install failed: $(cat "$log")"
[ -x "$stage/usr/bin/marloven" ] || fail "usr/bin/marloven is not installed"
gzip -dc "$stage/usr/share/man/man1/marloven.1.gz" 2>/dev/null | cmp -s "$src/docs/marloven.1" - ||
  fail "usr/share/man/man1/marloven.1.gz is not the manual page"
# The package's own files come only with the package.
[ ! -e "$stage/usr/share/doc/marloven/changelog.Debian.gz" ] ||
  fail "a plain install has the Debian changelog"
# Nothing lands outside the prefix.
outside=$(cd "$stage" && find . -mindepth 1 -maxdepth 1 ! -name usr)
[ -z "$outside" ] || fail "installed outside /usr: $outside"

if [ -x "$stage/usr/bin/marloven" ]; then
  mkdir "$stage/run"
  echo 'say "installed"' >"$stage/run/main.rxs"
  # Under an emulator (a cross build's tests) the installed program runs
  # through it.
  run=()
  [ "${MARLOVEN_TEST_EMULATED:-}" = 1 ] && run=("$MARLOVEN_TEST_EMULATOR")
  (cd "$stage/run" && env -i PATH=/usr/bin:/bin "${run[@]}" "$stage/usr/bin/marloven" main.rxs out.cmd </dev/null >/dev/null 2>&1) ||
    fail "the installed marloven does not run"
  grep -q 'say "installed"' "$stage/run/out.cmd" 2>/dev/null || fail "the installed marloven wrote no output"
fi
[ $status -eq 0 ] && echo "installed under DESTDIR/usr"
exit $status
