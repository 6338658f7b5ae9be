#!/usr/bin/env bash
# Builds the game without sanitizers and times its animations in the real
# window under a private X server:
#   bench/timing.sh [BUILD_DIR] [ROUNDS] [BUSY] [DISK]
# BUSY spinning processes run beside it to load the machine (default 0);
# DISK "busy" runs a writer of large synced files in the game's folder, made
# under TMPDIR (default "quiet"). See bench/timing.py.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build/bench}"
rounds="${2:-30}"
busy="${3:-0}"
disk="${4:-quiet}"
cmake -S "$root" --preset bench -B "$build" >/dev/null
cmake --build "$build" --target tollyra
python3 "$root/bench/timing.py" "$build/ui/tollyra" "$root/data" "$rounds" "$busy" "$disk"
