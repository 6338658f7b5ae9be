#!/usr/bin/env bash
# Builds the game, the minimal Qt window and the paint meter without
# sanitizers, then measures them side by side.
#   bench/run.sh [BUILD_DIR] [ROUNDS]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build/bench}"
rounds="${2:-10}"
cmake -S "$root" --preset bench -B "$build" >/dev/null
cmake --build "$build" --target tollyra tollyra_minimal_window tollyra_paint_bench tollyra_claim_bench
echo "== area repainted per animation tick"
"$build/bench/tollyra_paint_bench" "$root/data" 2>/dev/null
echo "== the one-game-per-folder check"
"$build/bench/tollyra_claim_bench" 200
echo "== the launcher's own cost, with a stand-in game"
python3 "$root/bench/launcher.py" "$build/dist/install/tollyra" 200
echo "== start-up, memory and idle CPU"
python3 "$root/bench/measure.py" "$build" "$root/data" "$rounds"
