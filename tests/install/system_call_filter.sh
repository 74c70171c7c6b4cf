#!/usr/bin/env bash
# The service's SystemCallFilter= cannot end a run: every system call that
# the built qav40 makes in the run cases of tests/cross/same_output.sh (the
# example, each kind of failure, the dry run and the answers), traced with
# strace, lies in the set the unit names, as systemd-analyze syscall-filter
# lists it with its nested sets. The traced runs must give the same bytes as
# the untraced ones. Exits 77 (skipped) without strace or systemd-analyze,
# where strace may not trace, and for a build whose program is not the one
# a package installs (a sanitizer's or an emulated one: their runtimes make
# calls of their own).
# Usage: system_call_filter.sh SOURCE_DIR QAV40 SERVICE_UNIT_IN [SANITIZED]
set -euo pipefail
source=$1 program=$2 unit=$3 sanitized=${4:-OFF}

for tool in strace systemd-analyze; do
  command -v "$tool" > /dev/null || { echo "no $tool: skipped"; exit 77; }
done
[[ -z ${QAV_EMULATOR:-} ]] || { echo "an emulated program: skipped"; exit 77; }
[[ $sanitized == OFF ]] || { echo "a sanitizer build: skipped"; exit 77; }
strace -f -qq -o /dev/null true 2> /dev/null || { echo "strace may not trace here: skipped"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The unit's set (one word, a group), then every call in it and in the
# groups it holds, nested as deep as they go.
filter=$(sed -n 's/^SystemCallFilter=//p' "$unit")
[[ $filter == @* && $filter != *' '* ]] || { echo "the unit's filter is not one set: '$filter'"; exit 1; }
declare -A seen=()
pending=("$filter")
: > "$work/allowed"
while ((${#pending[@]})); do
  group=${pending[0]}
  pending=("${pending[@]:1}")
  [[ -n ${seen[$group]:-} ]] && continue
  seen[$group]=1
  while read -r item; do
    case $item in
      '' | '#'*) ;;
      @*) pending+=("$item") ;;
      *) echo "$item" >> "$work/allowed" ;;
    esac
  done < <(systemd-analyze syscall-filter "$group" | tail -n +2)
done
sort -u -o "$work/allowed" "$work/allowed"
[[ -s $work/allowed ]] || { echo "systemd-analyze lists no calls for $filter"; exit 1; }

# The run cases, the program traced as their second program.
QAV_EMULATOR_B="strace -f -qq -A -o $work/trace" \
  bash "$source/tests/cross/same_output.sh" "$source" "$program" "$program" > "$work/cases" ||
  { cat "$work/cases"; echo "FAILED: the traced runs give the same bytes"; exit 1; }
echo "ok: the traced runs give the same bytes ($(grep -c '^ok:' "$work/cases") cases)"
sed -nE 's/^[0-9]+ +([a-z_][a-z0-9_]*)\(.*/\1/p' "$work/trace" | sort -u > "$work/made"
[[ -s $work/made ]] || { echo "FAILED: strace saw no system call"; exit 1; }
outside=$(comm -23 "$work/made" "$work/allowed")
if [[ -n $outside ]]; then
  echo "FAILED: calls outside $filter, which would end the run:" $outside
  exit 1
fi
echo "ok: the $(wc -l < "$work/made") system calls the runs make lie in $filter"
