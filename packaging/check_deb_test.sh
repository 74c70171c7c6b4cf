#!/usr/bin/env bash
# packaging/check_deb.sh passes and changes nothing installed on this
# machine: the machine's qav40 record (packaging/machine_qav40.sh: the
# packages qav40* as dpkg lists them, /usr/bin/qav40 or its absence) is the
# same after the check as before, on the machine as it is and on one that
# has the package and its debug symbol package installed. When the machine
# has no qav40 of its own, that second machine is this one seen through
# overlays in a mount namespace of the test's own, where dpkg installs both;
# the machine itself, its package database included, is never changed, and
# its record is then as it was before the test.
# Prints one "ok:" or "FAILED:" line a check; exits 1 on a failure. Run as
# root, as CI runs the package check.
# Usage: packaging/check_deb_test.sh DEB BUILT_QAV40 SOURCE_DIR
# QAV_EMULATOR as for check_deb.sh.
set -euo pipefail
deb=$1 built=$2 source=$3
here=$(cd "$(dirname "$0")" && pwd)
record() { bash "$here/machine_qav40.sh"; }
# The record less dpkg's log, which installing and purging here add to.
packages() { record | grep -v '^lines of /var/log/dpkg.log'; }

status=0
# untouched WHERE: the package check passes and leaves the record as it was.
untouched() {
  local before after
  before=$(record)
  if bash "$here/check_deb.sh" "$deb" "$built" "$source"; then
    echo "ok: the package check passes $1"
  else
    echo "FAILED: the package check passes $1"
    status=1
  fi
  after=$(record)
  if [[ $after == "$before" ]]; then
    echo "ok: it leaves the machine's qav40 as it was $1"
  else
    echo "FAILED: it leaves the machine's qav40 as it was $1"
    diff <(echo "$before") <(echo "$after") || true
    status=1
  fi
}

untouched "on the machine as it is"

if dpkg-query -W -f='${db:Status-Abbrev}\n' qav40 qav40-dbgsym 2> /dev/null | grep -q '^.[^n]'; then
  echo "ok: the machine has a qav40 of its own, checked above as it is"
  exit $status
fi
# A machine that has qav40 is made for the second check in a mount
# namespace of its own, where the folders dpkg and the package write to are
# overlays of this machine's with their changes in a scratch folder: qav40
# is installed there with dpkg as on any machine, and when the namespace
# ends nothing of it is left, here or in the machine's package database.
# /run/systemd is hidden there, so that no maintainer script asks the
# machine's systemd to reload.
ddeb=$(ls "${deb%/*}"/qav40-dbgsym_*-1_*.ddeb)
initial=$(packages)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export -f untouched record packages
export here deb ddeb built source
# shellcheck disable=SC2016 # expanded in the namespace's shell
inside='
set -euo pipefail
for dir in /usr /etc /var/lib/dpkg /var/log; do
  name=${dir//\//_}
  mkdir -p "$scratch/up$name" "$scratch/work$name"
  mount -t overlay overlay -o "lowerdir=$dir,upperdir=$scratch/up$name,workdir=$scratch/work$name" "$dir"
done
[[ -d /run/systemd ]] && mount -t tmpfs tmpfs /run/systemd
dpkg -i "$deb" "$ddeb" > /dev/null
dpkg-query -W -f="\${db:Status-Abbrev}\n" qav40 | grep -q "^ii" ||
  { echo "FAILED: qav40 installed in the namespace"; exit 1; }
status=0
untouched "with qav40 and qav40-dbgsym installed on it"
exit $status
'
if scratch=$scratch unshare --mount --propagation private bash -c "$inside"; then
  :
else
  status=1
fi
if [[ $(packages) == "$initial" ]]; then
  echo "ok: the machine's qav40 is as it was before the test"
else
  echo "FAILED: the machine's qav40 is as it was before the test"
  diff <(echo "$initial") <(packages) || true
  status=1
fi
exit $status
