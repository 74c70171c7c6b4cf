#!/usr/bin/env bash
# Builds every fuzz target with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer and runs each for SECONDS, with a corpus seeded
# from the test fixtures and the example folder. Exits non-zero when any
# target finds a crash (its input is kept under $BUILD/artifacts/<target>/).
#
#   fuzz/run.sh SECONDS        (BUILD=build-fuzz, JOBS and QAV_WERROR are
#                               read too)
#
# TOOLCHAIN, a CMake toolchain file, builds the targets for another machine
# (clang told the target) and runs them through the emulator that file
# names, without the leak checker, which cannot run under emulation;
# TARGETS, names apart, runs only those targets. The ARM64 line-reading
# target, as CI runs it:
#
#   BUILD=build-fuzz-arm64 TOOLCHAIN=cmake/aarch64-linux-gnu.cmake \
#     TARGETS=line_reading_fuzzer fuzz/run.sh 20
#
# Targets are found in the build: every executable named *_fuzzer. A target
# whose source folder has <name>.dict (name without "_fuzzer") gets it as
# its dictionary.
set -euo pipefail
cd "$(dirname "$0")/.."

if [[ $# -ne 1 || ! $1 =~ ^[0-9]+$ || $1 -eq 0 ]]; then
  echo "usage: fuzz/run.sh SECONDS" >&2
  exit 2
fi
seconds=$1
build=${BUILD:-build-fuzz}
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}

toolchain=()
[[ -n ${TOOLCHAIN:-} ]] && toolchain=(--toolchain "$TOOLCHAIN")
cmake -S . -B "$build" -G Ninja "${toolchain[@]}" -DQAV_FUZZ=ON -DQAV_TESTS=OFF \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQAV_WERROR="${QAV_WERROR:-OFF}" >/dev/null
read -r -a wanted <<< "${TARGETS:-}"
cmake --build "$build" -j "$jobs" ${wanted[@]/#/--target }
# The build's emulator, a word a line, none for a native build.
mapfile -t emulator < <(grep . "$build/fuzz/emulator.txt" || true)
((${#emulator[@]} == 0)) || export ASAN_OPTIONS=detect_leaks=0

mapfile -t targets < <(find "$build" -type f -name '*_fuzzer' -perm -u+x | sort)
if ((${#wanted[@]})); then
  mapfile -t targets < <(for target in "${wanted[@]}"; do
                           find "$build" -type f -name "$target" -perm -u+x
                         done)
fi
if ((${#targets[@]} == 0)); then
  echo "no fuzz target found in $build" >&2
  exit 1
fi

# Seeds: every fixture of the tests and every file of the example folder.
seeds=()
while IFS= read -r -d '' file; do seeds+=("$file"); done < <(
  find tests -path '*/fixtures/*' -type f -print0
  find examples -type f -print0)

# Fills target $1's corpus and runs it for $seconds; its log and a line of
# summary ("NAME: ...s, N runs, ...") go under $build/. Returns non-zero
# when the target found a crash.
RunTarget() {
  local target=$1 name corpus artifacts options dict log start status runs
  name=$(basename "$target")
  corpus="$build/corpus/$name"
  artifacts="$build/artifacts/$name"
  mkdir -p "$corpus" "$artifacts"
  for seed in "${seeds[@]}"; do
    cp "$seed" "$corpus/seed-$(echo "$seed" | tr '/' '_')"
  done
  # The whole run takes a configuration, FF FE FD and a listing: seeded
  # with the example's configuration before each of its listings.
  if [[ $name == whole_run_fuzzer ]]; then
    for listing in examples/DIR*; do
      { cat examples/QAV.CFG; printf '\xff\xfe\xfd'; cat "$listing"; } \
        >"$corpus/seed-run-$(basename "$listing")"
    done
  fi
  options=(-max_total_time="$seconds" -max_len=4096 -timeout=25
           -print_final_stats=1 -artifact_prefix="$artifacts/")
  dict="fuzz/${name%_fuzzer}.dict"
  [[ -f $dict ]] && options+=(-dict="$dict")
  log="$build/$name.log"
  start=$SECONDS
  status=found-nothing
  "${emulator[@]}" "$target" "${options[@]}" "$corpus" >"$log" 2>&1 || status=CRASH
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  echo "$name: $((SECONDS - start))s, ${runs:-?} runs, $(ls "$corpus" | wc -l) corpus inputs, $status" \
    >"$build/$name.summary"
  [[ $status == found-nothing ]]
}

# The targets run side by side, each on a core of its own while there are
# cores enough; each keeps its own log, read in order afterwards.
echo "== ${#targets[@]} targets side by side for ${seconds}s each"
pids=()
for target in "${targets[@]}"; do
  RunTarget "$target" &
  pids+=($!)
done
failed=()
summary=()
for i in "${!targets[@]}"; do
  name=$(basename "${targets[i]}")
  if ! wait "${pids[i]}"; then
    failed+=("$name")
    echo "== $name found a crash:"
    tail -n 40 "$build/$name.log"
  fi
  summary+=("$(cat "$build/$name.summary")")
done

echo "== fuzzing summary"
printf '%s\n' "${summary[@]}"
if ((${#failed[@]})); then
  echo "crashes in: ${failed[*]} (inputs under $build/artifacts/)" >&2
  exit 1
fi
