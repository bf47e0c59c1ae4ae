#!/usr/bin/env bash
# fuzz.sh [SECONDS] [TARGET...]: builds the fuzz targets with clang in build-fuzz/, writes their
# seed corpora and runs every target (or the ones named, e.g. dat_file) for SECONDS each (600 by
# default), several at a time (FUZZ_JOBS, default the cores up to 8). Each target's corpus grows
# in build-fuzz/corpus/NAME; a crashing, hanging or leaking input is kept as
# build-fuzz/findings/NAME-*. Fails when any target found something.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-600}
shift || true
dir="$root/build-fuzz"

# Only the fuzz targets are built: the tests have their own builds.
CC=clang CXX=clang++ cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTARN_FUZZ=ON -DTARN_BENCH=OFF >/dev/null
cmake --build "$dir" --target fuzz_all -j "$(( $(nproc) < 8 ? $(nproc) : 8 ))" >"$dir/build.log" 2>&1 ||
  { cat "$dir/build.log"; exit 1; }

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for t in "$dir"/fuzz/fuzz_*; do
    name=${t##*/fuzz_}
    [ "$name" = corpus ] || targets+=("$name")
  done
fi

"$dir/fuzz/fuzz_corpus" "$dir/corpus"
mkdir -p "$dir/findings" "$dir/logs"
cores=$(nproc)
jobs=${FUZZ_JOBS:-$(( cores < 8 ? cores : 8 ))}

run_one() {
  local name=$1
  mkdir -p "$dir/corpus/$name"
  # Leaks count as findings; a single input running 20 s is a hang.
  ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 \
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    "$dir/fuzz/fuzz_$name" "$dir/corpus/$name" -max_total_time="$seconds" -timeout=20 \
      -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$dir/findings/$name-" \
      >"$dir/logs/$name.log" 2>&1
}

pids=()
names=()
for name in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  run_one "$name" &
  pids+=($!)
  names+=("$name")
done

failed=0
for i in "${!pids[@]}"; do
  name=${names[$i]}
  status=clean
  wait "${pids[$i]}" || { status="FOUND (see $dir/logs/$name.log)"; failed=$((failed + 1)); }
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/logs/$name.log" | tail -1)
  printf 'fuzz %-16s %12s executions in %ss: %s\n' "$name" "${runs:-?}" "$seconds" "$status"
  # The build directory is gone with the machine: what was found goes into the output.
  [ "$status" = clean ] || grep -m 4 -E 'runtime error|ERROR: |SUMMARY|^ +#[0-3] ' "$dir/logs/$name.log" | sed 's/^/    /' || true
done
if [ "$failed" -ne 0 ]; then
  for f in "$dir"/findings/*; do [ -e "$f" ] && echo "finding: $f"; done
  exit 1
fi
echo "fuzz pass: ${#targets[@]} targets ran clean"
