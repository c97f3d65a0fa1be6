#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks that GNU make and ninja read the names in a dependency file back
# as the files they are, for names with a blank, a tab, "$", "#" and a
# backslash before a blank, in the sources and in the output.
#
#   deps_make_ninja_test.sh MARLOVEN
set -eu
marloven=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
work=$(mktemp -d "${TMPDIR:-/tmp}/marloven-deps.XXXXXX")
trap 'rm -rf "$work"' EXIT
unset MARLOVEN INCLUDE DEPENDENCIES_OUTPUT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
for tool in make ninja; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (./dev installs it)"
done

cd "$work"
tab=$(printf '\t')
names=("my lib.rxs" 'cost$.rxs' 'hash#1.rxs' "tab${tab}here.rxs" 'back\ slash.rxs')
{
  echo '#include "my lib.rxs"'
  echo '#include cost$.rxs'
  echo '#include hash#1.rxs'
  echo '#include "tab\there.rxs"'
  echo '#include "back\\ slash.rxs"'
} >main.rxs
for name in "${names[@]}"; do echo 'say 1' >"$name"; done
output='out put$.cmd'

# make: every odd name must make the output out of date once it is newer.
cat >Makefile <<'EOF'
out\ put$$.cmd: main.rxs
	DEPENDENCIES_OUTPUT=out.d $(MARLOVEN_BIN) main.rxs 'out put$$.cmd'
-include out.d
EOF
make MARLOVEN_BIN="$marloven" >make.log 2>&1 || fail "make did not build: $(cat make.log)"
[ -f "$output" ] && [ -f out.d ] || fail "make did not make the output and the dependency file"
touch -d @1000000000 main.rxs "${names[@]}"
touch -d @1000000100 "$output"
make_q() {
  local rc=0
  make -q MARLOVEN_BIN="$marloven" >/dev/null 2>&1 || rc=$?
  echo "$rc"
}
[ "$(make_q)" = 0 ] || fail "make does not take the output for up to date"
for name in "${names[@]}"; do
  touch -d @1000000200 "$name"
  [ "$(make_q)" = 1 ] || fail "make does not read \"$name\" back from the dependency file"
  touch -d @1000000000 "$name"
done

# ninja: it checks that the rule's target is the output, and records the
# names it read. (The dependency file's own name cannot hold a blank: the
# text after one is the target.) ninja does not read a tab quoted for make
# back, so that name is left out here.
rm -f out.d "$output"
grep -v tab main.rxs >main.tmp && mv main.tmp main.rxs
names=("my lib.rxs" 'cost$.rxs' 'hash#1.rxs' 'back\ slash.rxs')
cat >build.ninja <<EOF
rule marloven
  command = DEPENDENCIES_OUTPUT=out.d '$marloven' \$in \$out
  depfile = out.d
  deps = gcc
build out\$ put\$\$.cmd: marloven main.rxs
EOF
ninja >ninja.log 2>&1 || fail "ninja did not build: $(cat ninja.log)"
expected=$(printf '%s\n' main.rxs "${names[@]}")
recorded=$(ninja -t deps "$output" | sed -n 's/^    //p')
[ "$recorded" = "$expected" ] || fail "ninja read the names back as: $recorded"
echo "make and ninja read every quoted name back"
