#!/usr/bin/env bash
# libFuzzer targets (ASan + UBSan), 30 s each from the seed corpora, side by side
source "$(dirname "$0")/common.sh"
cmake --preset fuzz -DZIR_WERROR=ON >/dev/null
cmake --build --preset fuzz
targets=(half regions log_environment)
declare -A scratch pid
for target in "${targets[@]}"; do
  scratch[$target]=$(mktemp -d) # new inputs go here, the seed corpus in the repo stays as it is
  build/fuzz/fuzz/fuzz_$target -max_total_time=30 -print_final_stats=1 -artifact_prefix="${scratch[$target]}/" \
    "${scratch[$target]}" fuzz/corpus/$target >"${scratch[$target]}/log" 2>&1 &
  pid[$target]=$!
done
for target in "${targets[@]}"; do
  status=0
  wait "${pid[$target]}" || status=$?
  if [ "$status" -ne 0 ]; then
    echo "fuzz_$target failed (exit $status):" >&2
    tail -60 "${scratch[$target]}/log" >&2
    exit 1
  fi
  echo "fuzz_$target: $(grep -E '^stat::number_of_executed_units' "${scratch[$target]}/log")"
  rm -rf "${scratch[$target]}"
done
