#!/usr/bin/env bash
# Builds the fuzzers with clang++ and runs them all at once, each on a copy of its seed corpus.
#
#   run_fuzzers.sh BUILD_DIR [SECONDS [RUNS]]
#
# SECONDS (default 5) and RUNS (default unlimited) bound each fuzzer. Exits 1 when a fuzzer finds
# a crash (the input is kept in BUILD_DIR/artifacts), 77 when clang++ or libFuzzer is missing.
set -euo pipefail

build_dir=$1
seconds=${2:-5}
runs=${3:--1}
here=$(cd "$(dirname "$0")" && pwd)
cmake=${CMAKE:-cmake}
cxx=${FUZZ_CXX:-clang++}

if ! command -v "$cxx" >/dev/null; then
  echo "$cxx not found: fuzzers not run"
  exit 77
fi
probe_dir=$(mktemp -d)
trap 'rm -rf "$probe_dir"' EXIT
echo 'extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long) { return 0; }' \
  >"$probe_dir/probe.cpp"
if ! "$cxx" -fsanitize=fuzzer,address,undefined "$probe_dir/probe.cpp" -o "$probe_dir/probe" \
  2>"$probe_dir/probe.log"; then
  cat "$probe_dir/probe.log"
  echo "$cxx cannot link libFuzzer: fuzzers not run"
  exit 77
fi

generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
"$cmake" -S "$here" -B "$build_dir" "${generator[@]}" -DCMAKE_CXX_COMPILER="$cxx" >/dev/null
"$cmake" --build "$build_dir"

mkdir -p "$build_dir/artifacts"
# All fuzzers at once: each is one process bounded by the same time, so the smoke run takes about
# as long as the slowest one.
run_one() {
  local name=$1
  # New inputs go to a scratch copy, so the seed corpus in the tree does not grow.
  local corpus="$probe_dir/$name"
  cp -r "$here/corpus/$name" "$corpus"
  "$build_dir/${name}_fuzzer" -max_total_time="$seconds" -runs="$runs" -timeout=10 \
    -artifact_prefix="$build_dir/artifacts/$name-" -print_final_stats=1 "$corpus" \
    >"$build_dir/$name.log" 2>&1
}
names=()
pids=()
while read -r name; do
  [ -n "$name" ] || continue
  names+=("$name")
  run_one "$name" &
  pids+=($!)
done <"$build_dir/fuzzers.txt"

failed=()
for i in "${!names[@]}"; do
  name=${names[$i]}
  echo "== $name"
  if wait "${pids[$i]}"; then
    grep -E '^(#[0-9]+.*DONE|stat::number_of_executed_units|stat::average_exec_per_sec)' \
      "$build_dir/$name.log" || true
  else
    tail -n 40 "$build_dir/$name.log"
    failed+=("$name")
  fi
done

if [ "${#failed[@]}" -gt 0 ]; then
  echo "fuzzers with finds: ${failed[*]} (inputs in $build_dir/artifacts)"
  exit 1
fi
echo "all fuzzers ran clean"
