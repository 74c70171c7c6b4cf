#!/usr/bin/env bash
# Times the listing scan of qav40 against `wc -l` over the same bytes.
#
# Usage: bash bench/run.sh
#
# Case 1: one listing of 1 GiB with 32,000 entry lines.
# Case 2: 101 listings of 100 KiB each (the most directories a run takes).
#
# Environment (all optional):
#   BENCH_DIR     scratch folder for the generated files (build-bench/scratch)
#   RUNS          timed runs of each command (10)
#   QAV40         program to time; when set, qav40 is not built
#   MAKE_LISTING  listing generator; when set, make_listing is not built
#   BENCH_TIMER   "loop" to time with the built-in loop even if hyperfine is
#                 installed
#   BENCH_KEEP    "1" to keep the generated files afterwards
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=$repo/build-bench
bench_dir=${BENCH_DIR:-$build_dir/scratch}
runs=${RUNS:-10}
readonly kCase1Size=1G kCase1Entries=32000
readonly kCase2Size=100K kCase2Count=101
readonly kColourLines=("@X1F frame" "@X1E ornament" "@X1B title" "@X1A value"
                       "@X17 label")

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

# --- test folders -----------------------------------------------------------

# Writes a QAV.CFG for $2 directories into folder $1, with CR LF line ends.
WriteConfig() {
  local dir=$1 count=$2 n
  {
    printf '%s\r\n' "$count"
    for ((n = 1; n <= count; n++)); do printf 'Benchmark listing %s\r\n' "$n"; done
    printf '\r\n'  # listings lie in the current folder
    printf '%s\r\n' "Listing scan benchmark" "Bench" "${kColourLines[@]}"
  } >"$dir/QAV.CFG"
}

# Makes a fresh folder $1 for a case.
NewCaseDir() {
  rm -rf "$1"
  mkdir -p "$1"
}

PrepareCase1() {
  local dir=$1
  NewCaseDir "$dir"
  "$make_listing" "$dir/DIR1" "$kCase1Size" --max-entries "$kCase1Entries"
  WriteConfig "$dir" 1
}

# Prints one summary line for all listings of the folder.
PrepareCase2() {
  local dir=$1 n
  NewCaseDir "$dir"
  for ((n = 1; n <= kCase2Count; n++)); do
    "$make_listing" "$dir/DIR$n" "$kCase2Size" --seed "$n"
  done | awk '{ b += $(NF - 9); e += $(NF - 5); s += $NF }
    END { printf "%d listings: %.0f bytes, %.0f entry lines, size total %.0f\n",
          NR, b, e, s }'
  WriteConfig "$dir" "$kCase2Count"
}

# Names of the listing files of folder $1 in number order, as "DIR1 DIR2 ...".
ListingNames() {
  local count
  count=$(head -n 1 "$1/QAV.CFG" | tr -d '\r')
  seq -f 'DIR%g' 1 "$count" | paste -sd ' '
}

# --- measuring --------------------------------------------------------------

# Sets now_us to the wall clock in microseconds, without a subshell when
# the shell has EPOCHREALTIME.
Stamp() {
  if [[ -n ${EPOCHREALTIME:-} ]]; then
    now_us=$((10#${EPOCHREALTIME/[.,]/}))
  else
    now_us=$(($(date +%s%N) / 1000))
  fi
}

# Runs the command $2... in folder $1 $runs times; prints "min mean max" in
# milliseconds.
TimeWithLoop() {
  local dir=$1 i start now_us
  shift
  for ((i = 0; i < runs; i++)); do
    Stamp
    start=$now_us
    (cd "$dir" && "$@") </dev/null >/dev/null
    Stamp
    echo $((now_us - start))
  done | awk '
    NR == 1 || $1 < min { min = $1 }
    NR == 1 || $1 > max { max = $1 }
    { sum += $1 }
    END { printf "%.1f %.1f %.1f\n", min / 1000, sum / NR / 1000, max / 1000 }'
}

# Times command lines $2 and $3 (words quoted as for the shell) in folder $1
# with hyperfine; prints "min mean max" in milliseconds for each, one line
# per command.
TimeWithHyperfine() {
  local dir=$1 csv
  csv=$(mktemp)
  (cd "$dir" && hyperfine -N --warmup 1 --runs "$runs" --style none \
    --export-csv "$csv" "$2" "$3") </dev/null >/dev/null
  # Columns: command,mean,stddev,median,user,system,min,max (seconds).
  awk -F, 'NR > 1 { printf "%.1f %.1f %.1f\n", $7 * 1000, $2 * 1000, $8 * 1000 }' \
    "$csv"
  rm -f "$csv"
}

# Runs qav40 once in folder $1; prints its peak resident set size in kB, or
# "n/a" without /usr/bin/time. Warns when the last header is missing.
PeakMemory() {
  local dir=$1 last=$2 report output
  report=$(mktemp)
  output=$(mktemp)
  rm -f "$dir"/*.HED
  if [[ $have_time -eq 1 ]]; then
    (cd "$dir" && /usr/bin/time -v -o "$report" "$qav40") </dev/null \
      >"$output" 2>&1 || true
    awk -F': *' '/Maximum resident set size/ { print $2 " kB" }' "$report"
  else
    (cd "$dir" && "$qav40") </dev/null >"$output" 2>&1 || true
    echo "n/a"
  fi
  if [[ ! -f $dir/$last.HED ]]; then
    echo "warning: $qav40 wrote no $last.HED; its output ends:" >&2
    tail -c 300 "$output" | tr -cd '[:print:]\n' >&2
    echo >&2
  fi
  rm -f "$report" "$output"
}

# Measures one prepared case folder $1 and prints its report.
RunCase() {
  local dir=$1 last memory qav_times wc_times qmin qmean qmax wmin wmean wmax
  local -a names
  read -r -a names <<<"$(ListingNames "$dir")"
  last=${names[-1]}
  cat "$dir"/DIR* >/dev/null  # warm the page cache
  memory=$(PeakMemory "$dir" "$last")
  if [[ $timer == hyperfine ]]; then
    { read -r qav_times; read -r wc_times; } < <(TimeWithHyperfine "$dir" \
      "$(printf '%q' "$qav40")" "wc -l ${names[*]}")
  else
    qav_times=$(TimeWithLoop "$dir" "$qav40")
    wc_times=$(TimeWithLoop "$dir" wc -l "${names[@]}")
  fi
  read -r qmin qmean qmax <<<"$qav_times"
  read -r wmin wmean wmax <<<"$wc_times"
  printf '  %-6s min %9.1f ms  mean %9.1f ms  max %9.1f ms\n' \
    qav40 "$qmin" "$qmean" "$qmax" "wc -l" "$wmin" "$wmean" "$wmax"
  awk -v q="$qmean" -v w="$wmean" -v qm="$qmin" -v wm="$wmin" 'BEGIN {
    printf "  ratio qav40/wc: %.2f (mean), %.2f (min)\n",
      (w > 0 ? q / w : 0), (wm > 0 ? qm / wm : 0) }'
  echo "  qav40 peak memory: $memory"
}

Cleanup() {
  [[ ${BENCH_KEEP:-0} == 1 ]] || rm -rf "$bench_dir/large" "$bench_dir/many"
}

# --- main -------------------------------------------------------------------

Build
qav40=${QAV40:-$build_dir/app/qav40}
make_listing=${MAKE_LISTING:-$build_dir/bench/make_listing}
for program in "$qav40" "$make_listing"; do
  [[ -x $program ]] || { echo "run.sh: $program is not a program" >&2; exit 1; }
done
qav40=$(cd "$(dirname "$qav40")" && pwd)/$(basename "$qav40")
timer=loop
if [[ ${BENCH_TIMER:-} != loop ]] && EnsureTool hyperfine hyperfine; then
  timer=hyperfine
fi
have_time=0
EnsureTool /usr/bin/time time && have_time=1
mkdir -p "$bench_dir"
trap Cleanup EXIT

echo "qav40: $qav40"
echo "timer: $timer, $runs runs each"
echo "case 1: one listing of $kCase1Size, at most $kCase1Entries entry lines"
PrepareCase1 "$bench_dir/large" | sed 's/^/  /'
RunCase "$bench_dir/large"
echo "case 2: $kCase2Count listings of $kCase2Size"
PrepareCase2 "$bench_dir/many" | sed 's/^/  /'
RunCase "$bench_dir/many"
