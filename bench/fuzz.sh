#!/usr/bin/env bash
# Long run of the file readers' fuzzers (clang, libFuzzer, ASan and UBSan):
#   bench/fuzz.sh [RUNS]
# tries RUNS inputs on each reader (default 10 million).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
runs="${1:-10000000}"
"$root/scripts/install-deps.sh"
build="$root/build/fuzz"
cmake -S "$root" --preset fuzz >/dev/null
cmake --build "$build" --target savegame_fuzz leaders_fuzz
for reader in savegame leaders; do
  echo "== $reader"
  bash "$root/tests/fuzz/run_fuzz.sh" "$build/tests/fuzz/${reader}_fuzz" "$root/tests/fuzz/corpus/$reader" -runs="$runs"
done
