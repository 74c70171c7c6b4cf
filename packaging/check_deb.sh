#!/usr/bin/env bash
# Checks a built Debian package: lintian at error level (its debug symbol
# package too), its contents listed, then installed, run against the built
# program (the same headers), its manual and systemd units found and
# verified, and removed with nothing left behind.
# Usage: packaging/check_deb.sh DEB BUILT_QAV40 SOURCE_DIR
# QAV_EMULATOR, when set, is the command that runs the package's programs
# (a package of another architecture).
set -euo pipefail
deb=$1 built=$2 source=$3

# The package is not meant for the Debian archive, so there is no bug that
# its first upload closes.
lintian --fail-on error --suppress-tags initial-upload-closes-no-bugs "$deb"
# The package of the programs' debugging information, made beside it by a
# build with debugging information.
for ddeb in "${deb%/*}"/qav40-dbgsym_*-1_*.ddeb; do
  [[ -e $ddeb ]] && lintian --fail-on error "$ddeb"
done
echo "== $(basename "$deb"): $(dpkg-deb -f "$deb" Architecture), depends on $(dpkg-deb -f "$deb" Depends)"
dpkg-deb --contents "$deb"

# What the package brings that was not here before must be gone after it.
new_paths=()
while read -r path; do
  [[ -e $path ]] || new_paths+=("$path")
done < <(dpkg-deb --fsys-tarfile "$deb" | tar -t | sed 's|^\.||; s|/$||' | grep .)
dpkg -i "$deb"
trap 'dpkg -r qav40 > /dev/null 2>&1 || true' EXIT

bash "$source/tests/install/same_headers.sh" /usr/bin/qav40 \
  /usr/share/doc/qav40/examples "$built" "$source/examples"
manual=$(man -w qav40)
echo "man -w qav40: $manual"
[[ $manual == /usr/share/man/man1/qav40.1.gz ]]
# The installed systemd units, as the system reads them, for a file area's
# instance: nothing to say (a warning fails as an error does).
instance=$(systemd-escape --path /srv/file-area)
said=$(systemd-analyze verify /usr/lib/systemd/system/qav40@.service \
         /usr/lib/systemd/system/qav40@.timer \
         "qav40@$instance.service" "qav40@$instance.timer" 2>&1)
echo "systemd-analyze verify qav40@$instance: ${said:-no findings}"
[[ -z $said ]]

dpkg -r qav40
trap - EXIT
left=0
for path in "${new_paths[@]}"; do
  if [[ -e $path ]]; then echo "left behind: $path" >&2; left=1; fi
done
if dpkg-query -W -f='${db:Status-Abbrev}' qav40 2> /dev/null | grep -q '^.[^n]'; then
  echo "qav40 is still known to dpkg: $(dpkg-query -W -f='${db:Status-Abbrev}' qav40)" >&2
  left=1
fi
((left == 0))
