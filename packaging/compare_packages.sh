#!/usr/bin/env bash
# Two Debian packages of one version and architecture, made two ways (say
# `make deb` and `cpack --preset linux-arm64`), are the same package: the
# same paths, the same `qav40 --help` (which names where the manual lies),
# and the same dynamic section flags of each program (BIND_NOW, the
# hardening of `make deb`). Prints one "ok:" or "FAILED:" line a check;
# exits 1 on a failure.
# Usage: packaging/compare_packages.sh DEB_A DEB_B
# QAV_EMULATOR, when set, is the command that runs the packages' programs;
# QAV_READELF the readelf that reads them (readelf unless set).
set -euo pipefail
deb_a=$(realpath "$1") deb_b=$(realpath "$2")
read -r -a emulator <<< "${QAV_EMULATOR:-}"
readelf=${QAV_READELF:-readelf}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
check() {  # check WHAT FILE: the file of side a against that of side b
  if diff "$work/a/$2" "$work/b/$2" > "$work/diff"; then
    echo "ok: $1"
  else
    echo "FAILED: $1"
    head -20 "$work/diff"
    status=1
  fi
}

for side in a b; do
  deb=deb_$side
  mkdir -p "$work/$side/root"
  dpkg-deb -x "${!deb}" "$work/$side/root"
  dpkg-deb --fsys-tarfile "${!deb}" | tar -t | sort > "$work/$side/paths"
  "${emulator[@]}" "$work/$side/root/usr/bin/qav40" --help > "$work/$side/help"
  for program in qav40 qav40-view; do
    # The flags, not the addresses and sizes that a build may move.
    "$readelf" -d "$work/$side/root/usr/bin/$program" |
      sed -n 's/^ *0x[0-9a-f]* (\(FLAGS[_0-9]*\|BIND_NOW\|RUNPATH\|RPATH\|NEEDED\)) */\1 /p' \
      > "$work/$side/$program.flags"
  done
  dpkg-deb -f "${!deb}" Package Version Architecture Depends > "$work/$side/control"
done
check "the same paths" paths
check "the same control fields" control
check "the same qav40 --help" help
check "the same dynamic flags of qav40" qav40.flags
check "the same dynamic flags of qav40-view" qav40-view.flags
grep -q 'BIND_NOW\|FLAGS.*NOW' "$work/a/qav40.flags" ||
  { echo "FAILED: qav40 is not linked with -z now"; status=1; }
exit "$status"
