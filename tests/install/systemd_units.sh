#!/usr/bin/env bash
# The installed systemd units: an install for /usr, staged into a root made
# for it (the machine's own units beside them, so that the targets they need
# are found), passes `systemd-analyze verify` with nothing to say, for the
# template and for the instance of a folder whose path holds blanks and
# UTF-8 text; such paths go to their instance name and back through
# systemd-escape; and the service and timer hold what they promise.
# Exits 77 (skipped) without systemd's tools.
# Usage: systemd_units.sh BUILD_DIR
set -euo pipefail
build=$1

for tool in systemd-analyze systemd-escape man; do
  command -v "$tool" > /dev/null || { echo "no $tool: skipped"; exit 77; }
done
units=
for folder in /usr/lib/systemd/system /lib/systemd/system; do
  [[ -f $folder/timers.target ]] && { units=$folder; break; }
done
[[ -n $units ]] || { echo "no systemd units on this machine: skipped"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root=$work/root
DESTDIR=$root cmake --install "$build" --prefix /usr > /dev/null
system=$root/usr/lib/systemd/system
cp -a "$units/." "$system/"

status=0
check() {  # check WHAT COMMAND...: runs the command, notes a failure
  local what=$1
  shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; status=1; fi
}
# systemd-analyze verify in the root; a warning (an unknown key, a missing
# program or manual page) fails it as an error does.
verify() {
  local said
  said=$(cd "$work" && MANPATH=$root/usr/share/man \
           systemd-analyze verify --root="$root" "$@" 2>&1) || {
    echo "$said"; return 1; }
  [[ -z $said ]] || { echo "$said"; return 1; }
}
refused() { ! verify "$@" > /dev/null; }
printable_ascii() { ! LC_ALL=C grep -q '[^!-~]' <<< "$1"; }

check "the template units are installed" \
  test -f "$system/qav40@.service" -a -f "$system/qav40@.timer"
check "the service runs the installed program" \
  grep -qx 'ExecStart=/usr/bin/qav40' "$system/qav40@.service"
check "systemd-analyze verify passes the template units" \
  verify "$system/qav40@.service" "$system/qav40@.timer"

# A folder with blanks, UTF-8 text and a name that begins with a dash; and
# one with a byte that is not UTF-8, whose instance name goes both ways too
# but which systemd refuses as a working folder (the manual page says so).
utf8_folder=$(printf '/srv/file area/B\303\274cher/-x y')
latin1_folder=$(printf '/srv/caf\351 area')
for folder in "$utf8_folder" "$latin1_folder"; do
  instance=$(systemd-escape --path "$folder")
  check "the instance name of '$folder' is $instance, plain ASCII" \
    printable_ascii "$instance"
  check "the instance name goes back to the folder" \
    test "$(systemd-escape --unescape --path "$instance")" = "$folder"
done
instance=$(systemd-escape --path "$utf8_folder")
check "systemd-analyze verify passes the instance of the UTF-8 folder" \
  verify "qav40@$instance.service" "qav40@$instance.timer"
instance=$(systemd-escape --path "$latin1_folder")
check "systemd-analyze verify refuses the folder that is not UTF-8" \
  refused "qav40@$instance.service"

# What each unit promises (the keys as systemd reads them).
service_keys=(Type=oneshot WorkingDirectory=%f StandardInput=null
              Documentation=man:qav40\(1\) NoNewPrivileges=yes
              ProtectSystem=strict ReadWritePaths=%f PrivateNetwork=yes
              PrivateDevices=yes RestrictAddressFamilies=AF_UNIX
              SystemCallFilter=@system-service ProtectClock=yes
              ProtectKernelTunables=yes ProtectKernelModules=yes
              "CapabilityBoundingSet=CAP_CHOWN CAP_FOWNER CAP_DAC_OVERRIDE CAP_DAC_READ_SEARCH")
timer_keys=(OnCalendar=daily Persistent=true Documentation=man:qav40\(1\)
            WantedBy=timers.target)
for key in "${service_keys[@]}"; do
  check "the service has $key" grep -qxF "$key" "$system/qav40@.service"
done
for key in "${timer_keys[@]}"; do
  check "the timer has $key" grep -qxF "$key" "$system/qav40@.timer"
done
check "the service has a start timeout" \
  grep -Eqx 'TimeoutStartSec=[1-9][0-9]*(min|h)' "$system/qav40@.service"
check "the service has a memory limit" \
  grep -Eqx 'MemoryMax=[1-9][0-9]*M' "$system/qav40@.service"
# Neither a private /tmp nor a private home: a file area there must work.
check "the service keeps /tmp and /home as they are" \
  bash -c '! grep -Eq "^(PrivateTmp=yes|ProtectHome=(yes|tmpfs))" "$1"' _ "$system/qav40@.service"
# systemd's own rating of the sandbox, for the template and an instance.
security() {
  local said
  said=$(systemd-analyze security --offline=true --threshold=20 --root="$root" "$@" 2>&1) || {
    echo "$said" | tail -n 3; return 1; }
  echo "$said" | tail -n 1
}
check "systemd-analyze security rates the service 2.0 or less" \
  security "qav40@$(systemd-escape --path /srv/file-area).service"
check "the timer's start is delayed at random by a few minutes at most" \
  grep -Eqx 'RandomizedDelaySec=([1-9]|[1-5][0-9])min' "$system/qav40@.timer"
exit $status
