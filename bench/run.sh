#!/usr/bin/env bash
# Times qav40 on the cases below; each case prints the ratio of two runs
# measured side by side in one invocation.
#
# Usage: bash bench/run.sh [CASE...]      (no CASE: all, in this order)
#
#   big        one 1 GiB listing, 32,000 entry lines, vs `wc -l`; peak RSS
#   firstrun   first run (no headers) of 101 directories in a folder that
#              also holds 100,000 other files, vs the floor program in the
#              same folder reading its names once; then vs a folder without
#              them
#   wrongcase  path prefix in another case than on disk, five folders deep
#              with 1,000 entries each, vs the prefix in the right case
#   cronly     100 MiB listing with CR-only line ends vs the same with CR LF
#   nul        the same 100 MiB listing with a NUL byte in every line vs
#              without
#   nulrun     a listing of two entry lines with 1 GiB of NUL bytes between
#              them (a sparse file), vs `wc -l`
#   floor      101 listings of 100 KiB, headers present, vs the floor
#              program; then the same from a fresh folder (no headers)
#   check      the dry run of the floor's folder, headers present (each read
#              back for the plan), vs the same with the headers removed
#
# Each case runs ROUNDS rounds; a round times both commands with hyperfine
# (RUNS runs each, one warm-up) and takes the ratio of their medians; the
# case reports the median of the rounds' ratios. Both commands run pinned to
# one core (taskset), and the rounds take them in turn first. Each round
# also shows each command's user and system time (hyperfine's means), and
# the run starts by showing the load average: a ratio taken at a load of 2
# or more is no figure to record.
#
# Environment (all optional):
#   BENCH_DIR      folder for the generated cases (build-bench/scratch); a
#                  case's files are made once and reused by later runs
#   RUNS           timed runs of each command per round (10)
#   BENCH_CPU      the core both commands are pinned to (the last one)
#   ROUNDS         rounds per case (3)
#   QAV40          program to time; when set, qav40 is not built
#   MAKE_LISTING   listing generator; when set, make_listing is not built
#   FLOOR          floor program; when set, floor is not built
#   FLOOR_REPLACE  how the floor replaces a header: guarded (default, as
#                  qav40 does: the checks whether an old header may be
#                  replaced, a temporary file, rename), rename (the same
#                  without the checks) or inplace (cut and rewrite)
#   BENCH_CLEAN    "1" to delete the generated files at the end
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=$repo/build-bench
bench_dir=${BENCH_DIR:-$build_dir/scratch}
runs=${RUNS:-10}
rounds=${ROUNDS:-3}
floor_replace=${FLOOR_REPLACE:-guarded}
cpu=${BENCH_CPU:-$(($(nproc) - 1))}
readonly kAllCases=(big firstrun wrongcase cronly nul nulrun floor check)
readonly kDirectories=101           # the most directories one run takes
readonly kListingSize=100K          # each of the 101 listings
readonly kOtherFiles=100000         # firstrun: other files in the folder
readonly kLevels=5 kLevelEntries=1000  # wrongcase
readonly kColourLines=("@X1F frame" "@X1E ornament" "@X1B title" "@X1A value"
                       "@X17 label")
# Bump when the layout of a generated case changes, so old ones are remade;
# a case that changed on its own carries its own version after it.
readonly kCaseVersion=2
readonly kTextVersion=1.2

# --- tools ------------------------------------------------------------------

# Installs Debian package $2 when command $1 is missing and we are root.
# Returns non-zero when the command is still missing afterwards.
EnsureTool() {
  local tool=$1 package=$2
  command -v "$tool" >/dev/null 2>&1 && return 0
  if [[ $(id -u) -eq 0 ]] && command -v apt-get >/dev/null 2>&1; then
    echo "installing $package ..." >&2
    { apt-get install -y "$package" ||
      { apt-get update && apt-get install -y "$package"; }; } >/dev/null 2>&1 ||
      true
  fi
  command -v "$tool" >/dev/null 2>&1
}

# Builds what is not given from outside; on failure shows the end of the log.
Build() {
  local targets=() log=$build_dir/bench-build.log
  [[ -z ${QAV40:-} ]] && targets+=(qav40)
  [[ -z ${MAKE_LISTING:-} ]] && targets+=(make_listing)
  [[ -z ${FLOOR:-} ]] && targets+=(floor)
  ((${#targets[@]} == 0)) && return 0
  mkdir -p "$build_dir"
  if ! { cmake -S "$repo" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release \
    -DQAV_BENCH=ON -DQAV_TESTS=OFF &&
    cmake --build "$build_dir" --parallel --target "${targets[@]}"; } \
    >"$log" 2>&1; then
    tail -n 20 "$log" >&2
    echo "run.sh: build failed, see $log" >&2
    exit 1
  fi
}

# Absolute path of program $1, which must exist.
ProgramPath() {
  [[ -x $1 ]] || { echo "run.sh: $1 is not a program" >&2; exit 1; }
  echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
}

# --- case folders -----------------------------------------------------------

# Writes a QAV.CFG for $2 directories into folder $1, with CR LF line ends,
# giving the path prefix $3 (empty: the current folder).
WriteConfig() {
  local dir=$1 count=$2 prefix=${3:-} n
  {
    printf '%s\r\n' "$count"
    for ((n = 1; n <= count; n++)); do printf 'Benchmark listing %s\r\n' "$n"; done
    printf '%s\r\n' "$prefix"
    printf '%s\r\n' "Listing scan benchmark" "Bench" "${kColourLines[@]}"
  } >"$dir/QAV.CFG"
}

# True when case folder $1 was completed by this version of the script (or
# by version $2 of its case).
IsMade() { [[ -f $1/.made && $(<"$1/.made") == "${2:-$kCaseVersion}" ]]; }
MarkMade() { echo "${2:-$kCaseVersion}" >"$1/.made"; }

NewCaseDir() {
  rm -rf "$1"
  mkdir -p "$1"
}

# The 101 listings of 100 KiB that several cases link to.
MakeListings() {
  local dir=$bench_dir/listings n
  IsMade "$dir" && return 0
  NewCaseDir "$dir"
  for ((n = 1; n <= kDirectories; n++)); do
    "$make_listing" "$dir/DIR$n" "$kListingSize" --seed "$n" >/dev/null
  done
  MarkMade "$dir"
}

# Copies the 101 shared listings into folder $1. Copies, not hard links:
# a listing with a second name is read only after a look at its folder (a
# name another user could have given it), which a listing has rarely and
# the cases are not about.
LinkListings() {
  local n
  for ((n = 1; n <= kDirectories; n++)); do
    cp "$bench_dir/listings/DIR$n" "$1/DIR$n"
  done
}

# Creates $2 empty files named $3000001, $3000002, ... in folder $1.
MakeOtherFiles() {
  local dir=$1 count=$2 stem=$3
  ((count > 0)) || return 0
  (cd "$dir" && seq -f "${stem}%06g.TXT" 1 "$count" | xargs touch)
}

PrepareBig() {
  local dir=$bench_dir/big
  IsMade "$dir" && return 0
  NewCaseDir "$dir"
  "$make_listing" "$dir/DIR1" 1G --max-entries 32000 | sed 's/^/  /'
  WriteConfig "$dir" 1
  MarkMade "$dir"
}

PrepareFirstRun() {
  local dir=$bench_dir/firstrun sub
  IsMade "$dir" && return 0
  MakeListings
  NewCaseDir "$dir"
  for sub in plain crowded; do
    mkdir "$dir/$sub"
    LinkListings "$dir/$sub"
    WriteConfig "$dir/$sub" "$kDirectories"
  done
  MakeOtherFiles "$dir/crowded" "$kOtherFiles" OTHER
  MarkMade "$dir"
}

# TREE/LEVEL1/.../LEVEL5/ holds the listings; TREE and LEVEL1 to LEVEL4
# hold 1,000 entries each (the next folder and empty files), LEVEL5 the 101
# listings, their headers and empty files up to 1,000. right/ and wrong/
# each hold a QAV.CFG naming the listings through ../TREE/LEVEL1/... and
# ../tree/level1/... respectively.
PrepareWrongCase() {
  local dir=$bench_dir/wrongcase path level right wrong
  IsMade "$dir" && return 0
  MakeListings
  NewCaseDir "$dir"
  path=$dir/TREE
  right='..\TREE\'
  wrong='..\tree\'
  for ((level = 1; level <= kLevels; level++)); do
    mkdir -p "$path/LEVEL$level"
    MakeOtherFiles "$path" $((kLevelEntries - 1)) "FILL${level}_"
    path=$path/LEVEL$level
    right+="LEVEL$level\\"
    wrong+="level$level\\"
  done
  LinkListings "$path"
  MakeOtherFiles "$path" $((kLevelEntries - 2 * kDirectories)) FILL
  mkdir "$dir/right" "$dir/wrong"
  WriteConfig "$dir/right" "$kDirectories" "$right"
  WriteConfig "$dir/wrong" "$kDirectories" "$wrong"
  MarkMade "$dir"
}

# crlf/DIR1 is a 100 MiB listing; cr/DIR1 the same without its LF bytes;
# nul/DIR1 the same as crlf/DIR1 with a NUL byte after the 40th byte of
# every line that long (after the size column, so the totals stay equal).
# All three are written in blocks of 8 MiB: a file written in small pieces
# lies in the page cache in small pages, and reading it back costs the
# kernel a quarter to a half more, which would be timed as the scan's.
PrepareText() {
  local dir=$bench_dir/text sub
  IsMade "$dir" "$kTextVersion" && return 0
  NewCaseDir "$dir"
  for sub in crlf cr nul; do
    mkdir "$dir/$sub"
    WriteConfig "$dir/$sub" 1
  done
  "$make_listing" "$dir/crlf/DIR1" 100M --max-entries 32000 | sed 's/^/  /'
  tr -d '\n' <"$dir/crlf/DIR1" | WriteInBlocks "$dir/cr/DIR1"
  sed 's/^\(.\{40\}\)/\1\x00/' "$dir/crlf/DIR1" | WriteInBlocks "$dir/nul/DIR1"
  MarkMade "$dir" "$kTextVersion"
}

# nulrun/DIR1: an entry line, 1 GiB of NUL bytes that the file system
# keeps as a hole, and a second entry line, whose line the NULs begin (and
# are dropped from).
PrepareNulRun() {
  local dir=$bench_dir/nulrun
  IsMade "$dir" && return 0
  NewCaseDir "$dir"
  printf 'FIRST.ZIP       12345 01-01-90 before the NUL bytes\r\n' >"$dir/DIR1"
  truncate -s +1G "$dir/DIR1"
  printf 'SECOND.ZIP      23456 01-01-90 after them\r\n' >>"$dir/DIR1"
  WriteConfig "$dir" 1
  MarkMade "$dir"
}

# Copies standard input to file $1 in whole blocks of 8 MiB, as
# make_listing writes.
WriteInBlocks() { dd of="$1" bs=8M iflag=fullblock status=none; }

PrepareFloor() {
  local dir=$bench_dir/floor
  IsMade "$dir" && return 0
  MakeListings
  NewCaseDir "$dir"
  LinkListings "$dir"
  WriteConfig "$dir" "$kDirectories"
  MarkMade "$dir"
}

# --- measuring --------------------------------------------------------------

# A command line that removes the headers of the folders $@.
RemoveHeadersCommand() {
  local dir n line="rm -f"
  for dir in "$@"; do
    for ((n = 1; n <= kDirectories; n++)); do line+=" $dir/DIR$n.HED"; done
  done
  echo "$line"
}

# Times command lines $2 and $3 (words quoted as for the shell, run with no
# shell) in one hyperfine invocation, with prepare command $1 (or none);
# prints, in milliseconds, the two medians and then each command's mean
# user and system time: median_a median_b user_a system_a user_b system_b.
TimePair() {
  local prepare=$1 csv log
  local -a extra=()
  [[ -n $prepare ]] && extra=(--prepare "$prepare")
  csv=$(mktemp)
  log=$(mktemp)
  # Its warnings (a slow first run, outliers) are dropped; rounds and
  # medians take care of those.
  if ! hyperfine -N --warmup 1 --runs "$runs" --style none "${extra[@]}" \
    --export-csv "$csv" "$2" "$3" </dev/null >/dev/null 2>"$log"; then
    cat "$log" >&2
    echo "run.sh: hyperfine failed" >&2
    exit 1
  fi
  # Columns: command,mean,stddev,median,user,system,min,max (seconds).
  awk -F, 'NR > 1 { median[NR - 1] = $4; user[NR - 1] = $5; sys[NR - 1] = $6 }
    END { printf "%.2f %.2f %.2f %.2f %.2f %.2f\n", median[1] * 1000,
      median[2] * 1000, user[1] * 1000, sys[1] * 1000, user[2] * 1000,
      sys[2] * 1000 }' "$csv"
  rm -f "$csv" "$log"
}

# Measures command $3 against command $5 ($2 and $4 name them) over $rounds
# rounds, with prepare command $6 (optional); prints each round and the
# median ratio, with target $1 ("-" for none). Odd rounds time the first
# command first, even rounds the second, so neither always runs after the
# other.
Compare() {
  local target=$1 name_a=$2 command_a=$3 name_b=$4 command_b=$5
  local prepare=${6:-} round a b ua sa ub sb ratios=()
  for ((round = 1; round <= rounds; round++)); do
    if ((round % 2)); then
      read -r a b ua sa ub sb <<<"$(TimePair "$prepare" "$command_a" "$command_b")"
    else
      read -r b a ub sb ua sa <<<"$(TimePair "$prepare" "$command_b" "$command_a")"
    fi
    [[ -n ${sb:-} ]] || exit 1  # TimePair has said why
    ratios+=("$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')")
    printf '  round %d: %-10s %9.2f ms (user %.2f, sys %.2f)  %-10s %9.2f ms (user %.2f, sys %.2f)  ratio %s\n' \
      "$round" "$name_a" "$a" "$ua" "$sa" "$name_b" "$b" "$ub" "$sb" "${ratios[-1]}"
  done
  printf '%s\n' "${ratios[@]}" | sort -g | awk -v t="$target" \
    -v label="$name_a/$name_b" '{ r[NR] = $1 } END {
      m = (NR % 2) ? r[(NR + 1) / 2] : (r[NR / 2] + r[NR / 2 + 1]) / 2
      printf "  ratio %s: %.2f (median of %d rounds)%s\n", label, m, NR,
        (t == "-" ? "" : sprintf(", target at most %s", t)) }'
}

# The processor's name and the vector instructions of it that the scan
# can use, widest last: the step qav40 chooses is the widest of them.
ProcessorLine() {
  local name flags found=() flag
  name=$(awk -F': *' '/^model name/ { print $2; exit }' /proc/cpuinfo)
  flags=" $(awk -F': *' '/^(flags|Features)/ { print $2; exit }' /proc/cpuinfo) "
  for flag in sse2 avx2 avx512bw asimd neon; do
    [[ $flags == *" $flag "* ]] && found+=("$flag")
  done
  echo "processor: ${name:-unknown}; vector instructions: ${found[*]:-none}"
}

# `taskset -c CPU COMMAND...`: runs COMMAND pinned to the benchmark's core.
Pinned() { printf 'taskset -c %q' "$cpu"; printf ' %q' "$@"; }

# Runs PROGRAM in DIR without a shell, pinned.
InFolder() { Pinned env -C "$1" "$2"; }

# Warns unless folder $1 holds all headers.
CheckHeaders() {
  local dir=$1 n
  for ((n = 1; n <= $2; n++)); do
    [[ -f $dir/DIR$n.HED ]] && continue
    echo "  warning: $dir/DIR$n.HED was not written" >&2
    return 0
  done
}

# Warns unless the headers DIR1..DIR$3.HED of folders $1 and $2 are equal.
CheckSameHeaders() {
  local n
  for ((n = 1; n <= $3; n++)); do
    cmp -s "$1/DIR$n.HED" "$2/DIR$n.HED" && continue
    echo "  warning: $1/DIR$n.HED and $2/DIR$n.HED differ" >&2
    return 0
  done
}

# The "Files" count shown in header file $1.
FilesShown() {
  sed -n 6p "$1" | sed 's/@X[0-9A-Fa-f][0-9A-Fa-f]//g' |
    tr -c '[:print:]' ' ' | awk '{ for (i = 1; i < NF; i++)
      if ($i == "Files") { print $(i + 1); exit } }'
}

# Peak resident set size of one run of qav40 in folder $1.
PeakMemory() {
  local report
  report=$(mktemp)
  /usr/bin/time -v -o "$report" env -C "$1" "$qav40" </dev/null >/dev/null 2>&1 ||
    true
  awk -F': *' '/Maximum resident set size/ { printf "%.1f MiB (%d kB)\n",
    $2 / 1024, $2 }' "$report"
  rm -f "$report"
}

CaseBig() {
  local dir=$bench_dir/big
  echo "big: one 1 GiB listing with 32,000 entry lines, qav40 vs wc -l"
  PrepareBig
  cat "$dir/DIR1" >/dev/null  # warm the page cache
  Compare "1.0 (peak memory at most 8 MiB)" qav40 "$(InFolder "$dir" "$qav40")" \
    "wc -l" "$(Pinned wc -l "$dir/DIR1")"
  CheckHeaders "$dir" 1
  echo "  qav40 peak memory: $(PeakMemory "$dir")"
}

CaseFirstRun() {
  local dir=$bench_dir/firstrun
  echo "firstrun: 101 directories, no headers yet, folder with" \
    "$kOtherFiles other files vs without"
  PrepareFirstRun
  cat "$bench_dir"/listings/DIR* >/dev/null
  echo " against the floor in the same folder, reading its names once:"
  Compare 1.2 crowded "$(InFolder "$dir/crowded" "$qav40")" \
    floor "$(InFolder "$dir/crowded" "$floor") --replace guarded --read-folder" \
    "$(RemoveHeadersCommand "$dir/crowded")"
  echo " against the same run in a folder without the other files:"
  Compare - crowded "$(InFolder "$dir/crowded" "$qav40")" \
    plain "$(InFolder "$dir/plain" "$qav40")" \
    "$(RemoveHeadersCommand "$dir/crowded" "$dir/plain")"
  # The last prepare step removed the headers of both folders.
  env -C "$dir/crowded" "$qav40" </dev/null >/dev/null
  env -C "$dir/plain" "$qav40" </dev/null >/dev/null
  CheckSameHeaders "$dir/crowded" "$dir/plain" "$kDirectories"
}

CaseWrongCase() {
  local dir=$bench_dir/wrongcase
  echo "wrongcase: path prefix in another case, $kLevels folders of" \
    "$kLevelEntries entries, 101 directories, vs the right case"
  PrepareWrongCase
  cat "$bench_dir"/listings/DIR* >/dev/null
  Compare 1.1 wrong "$(InFolder "$dir/wrong" "$qav40")" \
    right "$(InFolder "$dir/right" "$qav40")"
  CheckHeaders "$dir/TREE/LEVEL1/LEVEL2/LEVEL3/LEVEL4/LEVEL5" "$kDirectories"
}

# The 100 MiB listing in the form `variant` against the same with CR LF.
CaseTextVariant() {
  local variant=$1 description=$2 dir=$bench_dir/text
  echo "$description"
  PrepareText
  cat "$dir"/*/DIR1 >/dev/null
  Compare 1.5 "$variant" "$(InFolder "$dir/$variant" "$qav40")" \
    crlf "$(InFolder "$dir/crlf" "$qav40")"
  CheckSameHeaders "$dir/$variant" "$dir/crlf" 1
}

CaseCrOnly() {
  CaseTextVariant cr "cronly: 100 MiB listing with CR line ends vs the same with CR LF"
}

CaseNul() {
  CaseTextVariant nul "nul: 100 MiB listing with a NUL byte in every line vs without"
}

CaseNulRun() {
  local dir=$bench_dir/nulrun files
  echo "nulrun: two entry lines with 1 GiB of NUL bytes between them" \
    "(a sparse file), qav40 vs wc -l"
  PrepareNulRun
  cat "$dir/DIR1" >/dev/null  # warm the page cache
  Compare 1.5 qav40 "$(InFolder "$dir" "$qav40")" \
    "wc -l" "$(Pinned wc -l "$dir/DIR1")"
  CheckHeaders "$dir" 1
  files=$(FilesShown "$dir/DIR1.HED")
  [[ $files == 2 ]] || echo "  warning: DIR1.HED shows ${files:-no} files, not 2" >&2
}

CaseFloor() {
  local dir=$bench_dir/floor floor_command n
  echo "floor: 101 listings of 100 KiB vs the floor program" \
    "(header replaced $floor_replace)"
  PrepareFloor
  cat "$dir"/DIR* >/dev/null
  floor_command="$(InFolder "$dir" "$floor") --replace $floor_replace"
  echo " headers present:"
  Compare 1.1 qav40 "$(InFolder "$dir" "$qav40")" floor "$floor_command"
  echo " fresh folder (headers removed before each run):"
  Compare - qav40 "$(InFolder "$dir" "$qav40")" floor "$floor_command" \
    "$(RemoveHeadersCommand "$dir")"
  # The floor must count what qav40 counts.
  (cd "$dir" && "$qav40" </dev/null >/dev/null)
  local shown=()
  for ((n = 1; n <= kDirectories; n++)); do shown+=("$(FilesShown "$dir/DIR$n.HED")"); done
  (cd "$dir" && "$floor" --replace "$floor_replace" >/dev/null)
  for ((n = 1; n <= kDirectories; n++)); do
    [[ ${shown[n - 1]} == "$(FilesShown "$dir/DIR$n.HED")" ]] && continue
    echo "  warning: DIR$n: qav40 shows ${shown[n - 1]:-nothing} files," \
      "floor $(FilesShown "$dir/DIR$n.HED")" >&2
    break
  done
}

CaseCheck() {
  local dir=$bench_dir/floor
  echo "check: the dry run of 101 listings of 100 KiB, headers present vs" \
    "headers removed"
  PrepareFloor
  cat "$dir"/DIR* >/dev/null
  (cd "$dir" && "$qav40" </dev/null >/dev/null)
  local check_command
  check_command="$(InFolder "$dir" "$qav40") --check"
  local fresh=$bench_dir/check-fresh
  if ! IsMade "$fresh"; then
    NewCaseDir "$fresh"
    LinkListings "$fresh"
    WriteConfig "$fresh" "$kDirectories"
    MarkMade "$fresh"
  fi
  Compare - present "$check_command" absent \
    "$(InFolder "$fresh" "$qav40") --check"
}

Cleanup() {
  [[ ${BENCH_CLEAN:-0} == 1 ]] || return 0
  rm -rf "$bench_dir/big" "$bench_dir/firstrun" "$bench_dir/wrongcase" \
    "$bench_dir/text" "$bench_dir/nulrun" "$bench_dir/floor" \
    "$bench_dir/check-fresh" "$bench_dir/listings"
}

# --- main -------------------------------------------------------------------

cases=("$@")
((${#cases[@]} > 0)) || cases=("${kAllCases[@]}")
for name in "${cases[@]}"; do
  [[ " ${kAllCases[*]} " == *" $name "* ]] && continue
  echo "run.sh: unknown case $name (cases: ${kAllCases[*]})" >&2
  exit 2
done
[[ $floor_replace == inplace || $floor_replace == rename ||
  $floor_replace == guarded ]] || {
  echo "run.sh: FLOOR_REPLACE must be guarded, rename or inplace" >&2
  exit 2
}
EnsureTool hyperfine hyperfine || {
  echo "run.sh: needs hyperfine (apt-get install hyperfine)" >&2
  exit 1
}
EnsureTool taskset util-linux || {
  echo "run.sh: needs taskset (apt-get install util-linux)" >&2
  exit 1
}
EnsureTool /usr/bin/time time || {
  echo "run.sh: needs /usr/bin/time (apt-get install time)" >&2
  exit 1
}
Build
qav40=$(ProgramPath "${QAV40:-$build_dir/app/qav40}")
make_listing=$(ProgramPath "${MAKE_LISTING:-$build_dir/bench/make_listing}")
floor=$(ProgramPath "${FLOOR:-$build_dir/bench/floor}")
mkdir -p "$bench_dir"
bench_dir=$(cd "$bench_dir" && pwd)
trap Cleanup EXIT

echo "qav40: $qav40"
# A figure taken on a busy machine is not one to compare with: the load at
# the start goes beside every set of figures.
read -r load1 load5 load15 _ </proc/loadavg
echo "load average at the start: $load1 $load5 $load15 ($(nproc) cores)"
(($(awk -v l="$load1" 'BEGIN { print (l >= 2) }'))) &&
  echo "  warning: load $load1 is 2 or more; figures taken now are not quiet ones" >&2
ProcessorLine
echo "hyperfine, $rounds rounds of $runs runs per command; medians;" \
  "pinned to core $cpu"
for name in "${cases[@]}"; do
  case $name in
    big) CaseBig ;;
    firstrun) CaseFirstRun ;;
    wrongcase) CaseWrongCase ;;
    cronly) CaseCrOnly ;;
    nul) CaseNul ;;
    nulrun) CaseNulRun ;;
    floor) CaseFloor ;;
    check) CaseCheck ;;
  esac
done
