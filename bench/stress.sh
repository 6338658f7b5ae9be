#!/usr/bin/env bash
# Long run of the interleaving stress test under the sanitizers:
#   bench/stress.sh GAMES [JOBS]
# plays about GAMES games in JOBS processes (default 2), 250 games a seed,
# and prints each process's count of games and events.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
games="${1:?usage: bench/stress.sh GAMES [JOBS]}"
jobs="${2:-2}"
"$root/scripts/install-deps.sh"
build="$root/build/test"
cmake -S "$root" --preset test >/dev/null
cmake --build "$build" --target stress_tests
seeds=$(( (games + 249) / 250 ))
per=$(( (seeds + jobs - 1) / jobs ))
export ASAN_OPTIONS="abort_on_error=1:detect_leaks=1" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
pids=()
for ((j = 0; j < jobs; ++j)); do
  TOLLYRA_STRESS_FIRST_SEED=$(( 1000 + j * per )) TOLLYRA_STRESS_SEEDS=$per TOLLYRA_STRESS_GAMES=250 \
    "$build/tests/stress_tests" --gtest_brief=1 > "$build/stress-$j.log" 2>&1 &
  pids+=($!)
done
status=0
for ((j = 0; j < jobs; ++j)); do
  wait "${pids[$j]}" || status=1
  grep -E "^stress:|FAILED|Failure|ERROR" "$build/stress-$j.log" || true
done
exit $status
