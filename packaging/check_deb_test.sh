#!/usr/bin/env bash
# packaging/check_deb.sh passes and changes nothing installed on this
# machine: the machine's qav40 record (packaging/machine_qav40.sh: the
# packages qav40* as dpkg lists them, /usr/bin/qav40 or its absence) is the
# same after the check as before, on the machine as it is and with the
# package and its debug symbol package installed here. When the machine has
# no qav40 of its own, the test installs both for the second check and
# purges them after it, and the record is then as it was before the test.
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
ddeb=$(ls "${deb%/*}"/qav40-dbgsym_*-1_*.ddeb)
initial=$(packages)
trap 'dpkg --purge qav40-dbgsym qav40 > /dev/null 2>&1 || true' EXIT
dpkg -i "$deb" "$ddeb" > /dev/null
untouched "with qav40 and qav40-dbgsym installed on it"
dpkg --purge qav40-dbgsym qav40 > /dev/null
trap - EXIT
if [[ $(packages) == "$initial" ]]; then
  echo "ok: the machine's qav40 is as it was before the test"
else
  echo "FAILED: the machine's qav40 is as it was before the test"
  diff <(echo "$initial") <(packages) || true
  status=1
fi
exit $status
