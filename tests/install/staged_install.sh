#!/usr/bin/env bash
# A staged install (DESTDIR) holds exactly the installed files, and the
# installed qav40 writes the same headers as the built one (both run through
# QAV_EMULATOR when it is set).
# Usage: staged_install.sh BUILD_DIR BUILT_QAV40 SOURCE_DIR
set -euo pipefail
build=$1 built=$2 source=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=/opt/qav40-staged
DESTDIR="$work/stage" cmake --install "$build" --prefix "$prefix" > /dev/null

expected=(
  bin/qav40
  bin/qav40-view
  lib/systemd/system/qav40@.service
  lib/systemd/system/qav40@.timer
  share/doc/qav40/README.md
  share/doc/qav40/copyright
  share/doc/qav40/examples/DIR1
  share/doc/qav40/examples/DIR2
  share/doc/qav40/examples/DIR3
  share/doc/qav40/examples/QAV.CFG
  share/man/man1/qav40-view.1.gz
  share/man/man1/qav40.1.gz
)
grep -q '^QAV_DEBIAN_DOCS:BOOL=ON$' "$build/CMakeCache.txt" &&
  expected+=(share/doc/qav40/changelog.Debian.gz)

status=0
check() {  # check WHAT COMMAND...: runs the command, notes a failure
  local what=$1
  shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; status=1; fi
}

root="$work/stage$prefix"
listed=$(cd "$work/stage" && find . -mindepth 1 ! -type d | sed 's|^\./||' | sort)
wanted=$(printf "${prefix#/}/%s\n" "${expected[@]}" | sort)
check "the stage holds exactly the installed files" \
  diff <(echo "$wanted") <(echo "$listed")
check "the programs are executable" \
  test -x "$root/bin/qav40" -a -x "$root/bin/qav40-view"
check "the manual page is the source page, gzipped" \
  cmp <(gzip -dc "$root/share/man/man1/qav40.1.gz") "$source/man/qav40.1"
check "the example folder is the shipped one" \
  diff -r "$source/examples" "$root/share/doc/qav40/examples"
check "the README is the shipped one" \
  cmp "$source/README.md" "$root/share/doc/qav40/README.md"
check "the systemd service runs the program where the install put it" \
  grep -qxF "ExecStart=$prefix/bin/qav40" "$root/lib/systemd/system/qav40@.service"

# The same headers from the installed and the built program.
check "the installed program runs as the built one" \
  bash "$source/tests/install/same_headers.sh" "$root/bin/qav40" \
  "$root/share/doc/qav40/examples" "$built" "$source/examples"

exit $status
