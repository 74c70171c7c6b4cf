#!/usr/bin/env bash
# Runs a command on a terminal of its own (a pseudo-terminal that `script`
# opens), so that a Windows program under Wine has a console; exits 77, for
# a skipped test, where no terminal can be opened.
#
# usage: on_terminal.sh COMMAND...
set -uo pipefail
if ! script -qec true /dev/null < /dev/null > /dev/null 2>&1; then
  echo "no pseudo-terminal can be opened here" >&2
  exit 77
fi
printf -v command '%q ' "$@"
exec script -qec "$command" /dev/null < /dev/null
