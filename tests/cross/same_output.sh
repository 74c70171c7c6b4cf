#!/usr/bin/env bash
# Two builds of qav40 for different machines write the same bytes: on the
# example and on folders that make each kind of run failure, every file the
# run leaves, its console output and diagnostics and its exit status are
# compared, and so are the answers of --check, --help, --version, -h and of
# the command lines refused (an unknown option, an option with another
# argument, -check). Only a report's address differs, being where the failing
# call lies in each machine's code: it is compared as "SSSS:OOOO".
# Prints one "ok:" or "FAILED:" line a case (or "skipped:" with the reason,
# for a case one of the hosts cannot have); exits 1 on a failure.
# Usage: same_output.sh [--mask-refusals] SOURCE_DIR QAV40_A QAV40_B
# QAV_EMULATOR_A and QAV_EMULATOR_B, when set, are the commands (words apart)
# that run each. A program named *.exe is taken to be one for Windows, run
# under Wine: where it names the folder it runs in, in that host's form, the
# Unix form of the folder is compared in its place, and its diagnostic
# lines, ended in CR LF there, are compared as ended in LF, and the usage's
# line that names the manual is not compared.
# --mask-refusals (or QAV_MASK_REFUSALS=1): the host's own words for a
# refusal, after "qav40: NAME: " in a diagnostic and in the dry run's quote
# of it, are compared as "(the host's reason)"; each host has its texts.
set -euo pipefail
mask_refusals=${QAV_MASK_REFUSALS:-0}
if [[ ${1:-} == --mask-refusals ]]; then
  mask_refusals=1
  shift
fi
source=$(realpath "$1") program_a=$(realpath "$2") program_b=$(realpath "$3")
read -r -a emulator_a <<< "${QAV_EMULATOR_A:-}"
read -r -a emulator_b <<< "${QAV_EMULATOR_B:-}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

config() {  # config COUNT: the example's configuration for COUNT directories
  local described=$(($1 < 3 ? $1 : 3))
  printf '%s\r\n' "$1"
  sed -n "2,$((1 + described))p; 5,\$p" "$source/examples/QAV.CFG"
}
long_line=$(printf 'x%.0s' $(seq 40000))

# Each case makes its folder in the current one.
case_example() { cp -r "$source/examples/." .; }
case_no_configuration() { :; }
case_listings_without_configuration() { case_example; rm QAV.CFG; }
case_negative_count() { case_example; sed -i '1s/.*/-1\r/' QAV.CFG; }
case_count_out_of_range() { case_example; sed -i '1s/.*/40000\r/' QAV.CFG; }
case_count_of_the_wrong_type() { case_example; sed -i '1s/.*/70000%\r/' QAV.CFG; }
case_configuration_line_too_long() { printf '1\r\n%s\r\n' "$long_line" > QAV.CFG; }
case_listing_folder_missing() { case_example; sed -i '5s/.*/NOWHERE\\\r/' QAV.CFG; }
# A folder's name longer than any volume takes.
long_name=$(printf 'N%.0s' $(seq 300))
case_name_part_too_long() { case_example; sed -i "5s/.*/$long_name\\\\\r/" QAV.CFG; }
case_listing_missing() { config 1 > QAV.CFG; }
case_second_listing_missing() { case_example; rm DIR2; }
case_listing_line_too_long() { config 1 > QAV.CFG; printf '%s\r\n' "$long_line" > DIR1; }
case_size_column() {
  config 1 > QAV.CFG
  printf 'NAME.TXT      99999%%  01-02-93\r\n' > DIR1
}
case_old_longer_header() { case_example; head -c 2000 /dev/zero > DIR1.HED; }
case_header_is_a_folder() { case_example; mkdir DIR2.HED; }
case_header_disk_full() { case_example; ln -s /dev/full DIR3.HED; }
# Long runs of continuation lines in each line-end form, with NUL bytes and
# lone LF bytes among them, for the vector scans of each machine.
case_long_listings() {
  case_example
  for n in 1 2 3; do
    for i in $(seq 300); do
      cat "$source/examples/DIR$n"
      printf '   more about it, line %d\r\n   \0 and with a NUL\r%s\r\n' "$i" \
        "% a note that runs on for longer than one chunk of the scan, to its end"
      ((i % 50)) || printf 'ODD\nLINE.ZIP   %d  01-01-93  lone LF\r\n' "$i"
    done > "DIR$n"
  done
}
cases=(example no_configuration listings_without_configuration negative_count
       count_out_of_range count_of_the_wrong_type configuration_line_too_long
       listing_folder_missing name_part_too_long listing_missing second_listing_missing
       listing_line_too_long size_column old_longer_header header_is_a_folder
       header_disk_full long_listings)

# Why a case cannot be made for a Windows program, by case.
declare -A not_on_windows=(
  [header_disk_full]="a link to /dev/full is a device only a Unix host has"
)
on_windows() { [[ $program_a == *.exe || $program_b == *.exe ]]; }
run_folder=$work/run/folder
if on_windows; then windows_folder=$(winepath -w "$run_folder"); fi

run() {  # run SIDE FOLDER ARGUMENTS...: one run, its results beside the folder
  local side=$1 folder=$2
  shift 2
  local -n emulator=emulator_$side
  local program_var=program_$side
  local status=0
  (cd "$folder" && "${emulator[@]}" "${!program_var}" "$@" < /dev/null \
     > ../out 2> ../err) || status=$?
  echo "$status" > "$folder/../status"
  sed -i 's/at address [0-9A-F]\{4\}:[0-9A-F]\{4\}/at address SSSS:OOOO/' \
    "$folder/../out" "$folder/../err"
  if [[ ${!program_var} == *.exe ]]; then
    from=$windows_folder to=$run_folder perl -pi -e 's/\Q$ENV{from}\E/$ENV{to}/g' \
      "$folder/../out" "$folder/../err"
    # Windows ends a diagnostic line in CR LF, as the report's lines.
    sed -i 's/\r$//' "$folder/../err"
  fi
  # The usage names the manual where each host keeps it: a man page, or on
  # Windows the text page beside the program.
  if on_windows; then
    sed -i 's/^Manual: .*/Manual: (where the host keeps it)/' "$folder/../out" "$folder/../err"
  fi
  if ((mask_refusals)); then
    sed -i -E 's/^( *qav40: [^:]+: ).*/\1(the host'"'"'s reason)/' \
      "$folder/../out" "$folder/../err"
  fi
}

result=0
compare() {  # compare NAME ARGUMENTS...: runs case NAME on both sides
  local name=$1
  shift
  if on_windows && [[ -v not_on_windows[$name] ]]; then
    echo "skipped: $name $* (${not_on_windows[$name]})"
    return
  fi
  # Both run in the same folder, one after the other, as diagnostics name it.
  mkdir -p "$work/$name $*"
  for side in a b; do
    mkdir -p "$run_folder"
    (cd "$run_folder" && "case_$name")
    run "$side" "$run_folder" "$@"
    mv "$work/run" "$work/$name $*/$side"
  done
  if diff -r "$work/$name $*/a" "$work/$name $*/b" > "$work/diff"; then
    echo "ok: $name $* ($(cat "$work/$name $*/a/status"))"
  else
    echo "FAILED: $name $*"
    head -20 "$work/diff"
    result=1
  fi
}

for name in "${cases[@]}"; do compare "$name"; done
compare example --check
compare second_listing_missing --check
compare example --help
compare example --version
compare example --no-such-option
compare example --check DIR1
compare example -check
compare example -h
compare no_configuration --check
exit $result
