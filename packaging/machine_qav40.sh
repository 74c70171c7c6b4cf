#!/usr/bin/env bash
# Prints what this machine itself holds of qav40, to be compared before and
# after a check that must leave it alone: the packages qav40* as dpkg lists
# them, the program /usr/bin/qav40 (its inode, size, time and checksum, or
# "absent": a reinstall gives it a new inode), and how many lines of dpkg's
# log name qav40.
# Usage: packaging/machine_qav40.sh
set -uo pipefail

COLUMNS=200 dpkg -l 'qav40*' 2>&1
if [[ -e /usr/bin/qav40 ]]; then
  stat -c '/usr/bin/qav40: inode %i, %s bytes, modified %Y' /usr/bin/qav40
  md5sum /usr/bin/qav40
else
  echo "/usr/bin/qav40: absent"
fi
echo "lines of /var/log/dpkg.log naming qav40: $(grep -c qav40 /var/log/dpkg.log 2> /dev/null)"
