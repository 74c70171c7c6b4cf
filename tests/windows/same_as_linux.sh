#!/usr/bin/env bash
# Runs the Linux qav40 and the Windows qav40.exe (through the command given,
# wine) on the bundled example and on each failure case, each in a copy of
# its own with standard input and output redirected, and fails unless both
# leave the same files byte for byte, write the same console bytes and
# report (the report's address, which is where the code was loaded, aside,
# and the host's words for a refusal) and end with the same exit status.
#
# usage: same_as_linux.sh LINUX_QAV40 WINDOWS_QAV40_EXE EMULATOR EXAMPLES_DIR
set -euo pipefail
linux=$(realpath "$1") windows=$(realpath "$2") emulator=$3
examples=$(realpath "$4")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Each case: a name, then the shell commands that make its folder from a
# copy of the example, then the program's arguments.
cases=(
  "example|:|"
  "an old, longer header|head -c 2000 /dev/zero > DIR1.HED|"
  "no configuration|rm QAV.CFG|"
  "a missing listing|rm DIR2|"
  "a negative count|sed -i '1s/.*/-1\r/' QAV.CFG|"
  "a count out of range|sed -i '1s/.*/40000\r/' QAV.CFG|"
  "a header that is a folder|mkdir DIR2.HED|"
  "a listing folder that is missing|sed -i '5s/.*/NOWHERE\\\\\r/' QAV.CFG|"
  "a count of the wrong type|sed -i '1s/.*/70000%\r/' QAV.CFG|"
  "the dry run|:|--check"
  "the dry run of a failure|rm DIR2|--check"
)

# The report's address aside, and the host's own words for a refusal that
# the dry run quotes from the diagnostic line (each host has its texts).
mask() {
  sed -E -e 's/at address [0-9A-F]{4}:[0-9A-F]{4}/at address SSSS:OOOO/g' \
    -e 's/^( *qav40: [^:]+: ).*/\1(the host'"'"'s reason)/' "$1"
}

failed=0
for entry in "${cases[@]}"; do
  IFS='|' read -r name arrange arguments <<< "$entry"
  for side in linux windows; do
    mkdir -p "$work/$side"
    cp -r "$examples" "$work/$side/folder"
    (cd "$work/$side/folder" && eval "$arrange")
  done
  # shellcheck disable=SC2086 # the arguments are words
  (cd "$work/linux/folder" && set +e
   "$linux" $arguments < /dev/null > ../out 2> /dev/null; echo $? > ../status)
  # shellcheck disable=SC2086
  (cd "$work/windows/folder" && set +e
   "$emulator" "$windows" $arguments < /dev/null > ../out 2> /dev/null
   echo $? > ../status)
  problems=()
  cmp -s "$work/linux/status" "$work/windows/status" ||
    problems+=("exit status $(cat "$work/linux/status") vs $(cat "$work/windows/status")")
  cmp -s <(mask "$work/linux/out") <(mask "$work/windows/out") ||
    problems+=("console bytes differ")
  diff -r "$work/linux/folder" "$work/windows/folder" > /dev/null ||
    problems+=("files differ: $(diff -rq "$work/linux/folder" "$work/windows/folder" | tr '\n' ' ')")
  if ((${#problems[@]})); then
    echo "FAIL $name: ${problems[*]}" >&2
    failed=1
  else
    echo "same: $name (exit status $(cat "$work/linux/status"))"
  fi
  rm -rf "$work/linux" "$work/windows"
done
exit "$failed"
