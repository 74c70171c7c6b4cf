#!/usr/bin/env bash
# The Debian package's maintainer scripts make systemd read the units again
# after an install, an upgrade and a removal, only where systemd runs: each
# script is run with a stand-in systemctl that notes its arguments, and with
# the folder that tells that systemd runs (/run/systemd/system) present or
# absent in a scratch copy of that path. A failing reload does not fail the
# package's install, and a script run for another root (DPKG_ROOT) leaves
# this system's systemd alone.
# Usage: maintainer_scripts.sh SOURCE_DIR
set -euo pipefail
scripts=$1/packaging/debian

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
cat > "$work/bin/systemctl" << 'STANDIN'
#!/bin/sh
echo "$*" >> "$QAV_SYSTEMCTL_LOG"
exit "${QAV_SYSTEMCTL_STATUS:-0}"
STANDIN
chmod +x "$work/bin/systemctl"

status=0
# run SCRIPT ARGUMENT SYSTEMD(yes|no) DPKG_ROOT SYSTEMCTL_STATUS: prints the
# script's exit status, then the calls of systemctl, one a line.
run() {
  local script=$1 argument=$2 running=$3 dpkg_root=$4 systemctl_status=$5
  local copy=$work/$script log=$work/calls marker=$work/run/systemd/system
  rm -rf "$work/run" && : > "$log"
  [[ $running == yes ]] && mkdir -p "$marker"
  sed "s|/run/systemd/system|$marker|g" "$scripts/$script" > "$copy"
  local result=0
  PATH=$work/bin:$PATH QAV_SYSTEMCTL_LOG=$log QAV_SYSTEMCTL_STATUS=$systemctl_status \
    DPKG_ROOT=$dpkg_root sh "$copy" "$argument" > /dev/null 2>&1 || result=$?
  echo "$result"
  cat "$log"
}
reload=$'0\n--system daemon-reload'
#        script   argument   systemd  DPKG_ROOT  systemctl's status  expected
cases=(
  "postinst configure        yes      ''         0  reload  an install or upgrade where systemd runs"
  "postinst configure        no       ''         0  none    an install where systemd does not run"
  "postinst configure        yes      ''         1  reload  a reload that fails, which the install survives"
  "postinst configure        yes      /srv/root  0  none    an install into another root"
  "postinst abort-upgrade    yes      ''         0  reload  an upgrade undone"
  "postrm   remove           yes      ''         0  reload  a removal where systemd runs"
  "postrm   remove           no       ''         0  none    a removal where systemd does not run"
  "postrm   upgrade          yes      ''         0  none    the old package's removal in an upgrade"
)
for row in "${cases[@]}"; do
  read -r script argument running dpkg_root systemctl_status expected what <<< "$row"
  [[ $dpkg_root == "''" ]] && dpkg_root=
  got=$(run "$script" "$argument" "$running" "$dpkg_root" "$systemctl_status")
  want=0
  [[ $expected == reload ]] && want=$reload
  if [[ $got == "$want" ]]; then
    echo "ok: $script $argument: $what"
  else
    echo "FAILED: $script $argument: $what: got '$got', not '$want'"
    status=1
  fi
done
for script in postinst postrm; do
  if head -n 1 "$scripts/$script" | grep -qx '#!/bin/sh' && grep -qx 'set -e' "$scripts/$script" &&
     [[ -x $scripts/$script ]]; then
    echo "ok: $script is an executable sh script with set -e"
  else
    echo "FAILED: $script is an executable sh script with set -e"
    status=1
  fi
done
exit $status
