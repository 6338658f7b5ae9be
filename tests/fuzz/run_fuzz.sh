#!/usr/bin/env bash
# Runs a libFuzzer program from its seed corpus in a scratch folder; the
# remaining arguments go to libFuzzer (-runs=N or -max_total_time=S).
set -euo pipefail
fuzzer="$1"
seeds="$2"
shift 2
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/corpus"
cd "$work"
"$fuzzer" -max_len=8192 -timeout=10 -print_final_stats=1 "$@" corpus "$seeds" 2>&1 | tail -n 25
