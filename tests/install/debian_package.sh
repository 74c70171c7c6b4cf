#!/usr/bin/env bash
# The Debian package that `cpack -G DEB` makes from this build, whatever
# prefix the build was configured for: it installs under /usr, holds the
# Debian changelog, and, from a build with debugging information, comes with
# a debug symbol package that maps a report's address to its function and
# source line. Exits 77 (skipped) without the packaging tools.
# Usage: debian_package.sh BUILD_DIR BUILD_TYPE
# QAV_EMULATOR, when set, is the command (words apart) that runs the packaged
# program; QAV_ADDR2LINE and QAV_READELF name the build's own binary tools.
set -euo pipefail
build=$1 build_type=$2
read -r -a emulator <<< "${QAV_EMULATOR:-}"
addr2line=${QAV_ADDR2LINE:-addr2line} readelf=${QAV_READELF:-readelf}

for tool in cpack dpkg-deb dpkg-shlibdeps file "$readelf" "$addr2line"; do
  command -v "$tool" > /dev/null || { echo "no $tool: skipped"; exit 77; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" > "$work/cpack.log" ||
  { cat "$work/cpack.log"; exit 1; }
rm -rf "$work/_CPack_Packages"  # nothing outside the packages to find

status=0
check() {  # check WHAT COMMAND...: runs the command, notes a failure
  local what=$1
  shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; status=1; fi
}

deb=$(ls "$work"/qav40_*-1_*.deb)
dpkg-deb -x "$deb" "$work/root"
paths=$(dpkg-deb --fsys-tarfile "$deb" | tar -t)
check "every path lies under /usr, none under /usr/local" \
  test -z "$(grep -v -e '^\./$' -e '^\./usr/' <<< "$paths"; grep '^\./usr/local' <<< "$paths")"
check "the package holds the copyright file and the Debian changelog" \
  test -f "$work/root/usr/share/doc/qav40/copyright" -a \
       -f "$work/root/usr/share/doc/qav40/changelog.Debian.gz"
check "the package holds the systemd timer" \
  test -f "$work/root/usr/lib/systemd/system/qav40@.timer"
check "its service runs /usr/bin/qav40, whatever prefix the build has" \
  grep -qx 'ExecStart=/usr/bin/qav40' "$work/root/usr/lib/systemd/system/qav40@.service"
dpkg-deb -e "$deb" "$work/control"
check "the package's postinst and postrm are the ones that reload systemd's units" \
  bash -c 'cmp "$1/postinst" "$2/postinst" && cmp "$1/postrm" "$2/postrm"' _ \
  "$work/control" "$(dirname "$0")/../../packaging/debian"
check "the programs are stripped" \
  bash -c 'file "$1" "$2" | grep -c ", stripped" | grep -qx 2' _ \
  "$work/root/usr/bin/qav40" "$work/root/usr/bin/qav40-view"

if [[ $build_type == Debug || $build_type == RelWithDebInfo ]]; then
  ddeb=$(ls "$work"/qav40-dbgsym_*-1_*.ddeb)
  dpkg-deb -R "$ddeb" "$work/dbgsym"
  check "the debug symbol package's md5sums name its files by their paths in it" \
    bash -c 'cd "$1" && ! grep -q "^[0-9a-f]*  /" DEBIAN/md5sums &&
             md5sum --quiet -c DEBIAN/md5sums' _ "$work/dbgsym"
  check "its documentation is that of the package" \
    test "$(readlink "$work/dbgsym/usr/share/doc/qav40-dbgsym")" = qav40
  id=$("$readelf" -n "$work/root/usr/bin/qav40" | sed -n 's/.*Build ID: //p')
  debug="$work/dbgsym/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug"
  check "it holds the program's debugging information under its build ID" \
    test -f "$debug"
  # A report of the packaged program, mapped as the README tells.
  mkdir "$work/empty"
  report=$(cd "$work/empty" && "${emulator[@]}" "$work/root/usr/bin/qav40" < /dev/null 2> /dev/null || true)
  address=$(sed -n 's/.*at address \([0-9A-F]\{4\}\):\([0-9A-F]\{4\}\).*/0x\1\2/p' <<< "$report")
  where=$("$addr2line" -f -C -e "$debug" "$address")
  check "the report's address maps to the failing call and its line" \
    grep -Eq 'ReadConfigLines.*/header/config_file\.cc:[0-9]+' <<< "$(tr '\n' ' ' <<< "$where")"
fi
exit $status
