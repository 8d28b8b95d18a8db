#!/usr/bin/env bash
# Builds the bench preset and runs every benchmark program (one process per subsystem), then
# prints one table: operation, our time per item, the peer's, peer/ours (above 1 means we are
# faster) and, for the SIMD forms, scalar/ours. Each program checks first that both sides compute
# the same thing; a mismatch is printed loudly and makes this script exit with status 1.
#
#   bench/run.sh                 everything, 5 interleaved repetitions per benchmark (medians)
#   bench/run.sh half memory     only those programs
#   ZIR_BENCH_ARGS="--benchmark_repetitions=9" bench/run.sh    other Google Benchmark options
#
# Google Benchmark's own output of each program goes to build/bench/results/<program>.txt.
# Progress (the build, which program runs, how long each and the whole run took) goes to standard
# error, so that standard output is the table alone.
# The programs run pinned to the machine's last CPUs (one for the single-threaded ones; the logging
# program, which runs up to 8 writers, gets eight where the machine has ten or more and four
# otherwise), which takes much of the scatter out of a busy machine; ZIR_BENCH_CPUS="a-b" chooses
# others for every program, "none" none.
set -euo pipefail
cd "$(dirname "$0")/.."

programs=(memory half vector_operations bounding_rect logging)
[ $# -gt 0 ] && programs=("$@")
begin=$SECONDS
progress() { echo "bench: $*" >&2; }

progress "configuring and building the bench preset in build/bench"
mkdir -p build/logs
if ! { cmake --preset bench && cmake --build --preset bench; } >build/logs/bench-build.log 2>&1; then
  progress "the build failed; the end of build/logs/bench-build.log:"
  tail -n 40 build/logs/bench-build.log >&2
  exit 1
fi

results=build/bench/results
mkdir -p "$results"
args=(--benchmark_repetitions=5 --benchmark_enable_random_interleaving=true --benchmark_color=false)
# shellcheck disable=SC2206
[ -n "${ZIR_BENCH_ARGS:-}" ] && args+=(${ZIR_BENCH_ARGS})

# pin <program>: the command prefix that keeps it on its CPUs
n=$(nproc)
cpus=${ZIR_BENCH_CPUS:-}
threaded_cpus=$cpus
if [ -z "$cpus" ] && [ "$n" -ge 6 ]; then
  cpus="$((n - 4))-$((n - 1))"
  threaded_cpus=$cpus
  [ "$n" -ge 10 ] && threaded_cpus="$((n - 8))-$((n - 1))"
fi
pin() {
  if [ -z "$cpus" ] || [ "$cpus" = none ] || ! command -v taskset >/dev/null; then
    return
  fi
  if [ "$1" = logging ]; then
    echo "taskset -c $threaded_cpus"
  else
    echo "taskset -c ${cpus##*-}"
  fi
}

cpu=$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')
echo '```text'
echo "ZIR Core benchmarks, $(date -u '+%Y-%m-%d %H:%M UTC'), commit $(git rev-parse --short HEAD 2>/dev/null || echo '?')"
echo "Machine: ${cpu:-unknown CPU}, $(nproc) cores; $(c++ --version | head -1); load average $(cut -d' ' -f1-3 /proc/loadavg); pinned to CPUs ${cpus:-none} (logging: ${threaded_cpus:-none})"
echo '```'
echo
echo "| Operation | Ours ns/item | Peer | Peer ns/item | Peer/ours | Scalar/ours | Check | Note |"
echo "|---|---|---|---|---|---|---|---|"

status=0
index=0
for p in "${programs[@]}"; do
  index=$((index + 1))
  exe=build/bench/bench/zir_bench_$p
  if [ ! -x "$exe" ]; then
    echo "| zir_bench_$p | | | | | | MISSING | not built |"
    status=1
    continue
  fi
  started=$SECONDS
  progress "[$index/${#programs[@]}] running zir_bench_$p$(pinned=$(pin "$p"); [ -n "$pinned" ] && echo " (${pinned})") ..."
  # shellcheck disable=SC2046
  if ! $(pin "$p") "$exe" --zir-rows "${args[@]}" 2>"$results/$p.txt"; then
    status=1
  fi
  progress "[$index/${#programs[@]}] zir_bench_$p took $((SECONDS - started)) s"
done
progress "the whole run took $((SECONDS - begin)) s (${#programs[@]} of the programs); Google Benchmark's output is in $results/"

if [ $status -ne 0 ]; then
  echo
  echo "*** A check failed or a program did not run: see MISMATCH above and build/bench/results/ ***" >&2
fi
exit $status
