#!/usr/bin/env bash
# Builds the game without sanitizers and times its animations in the real
# window under a private X server:
#   bench/timing.sh [BUILD_DIR] [ROUNDS] [BUSY]
# BUSY spinning processes run beside it to load the machine (default 0).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build/bench}"
rounds="${2:-30}"
busy="${3:-0}"
cmake -S "$root" --preset bench -B "$build" >/dev/null
cmake --build "$build" --target tollyra
python3 "$root/bench/timing.py" "$build/ui/tollyra" "$root/data" "$rounds" "$busy"
