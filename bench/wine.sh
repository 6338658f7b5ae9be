#!/usr/bin/env bash
# Start-up and peak memory of the Windows game under Wine, side by side with
# the minimal window built with the same Qt for Windows:
#   bench/wine.sh [BUILD_DIR] [ROUNDS]
# BUILD_DIR is the Windows build that scripts/windows.sh left (the runnable
# folder Tollyra in it), build/windows by default.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build/windows}"
rounds="${2:-10}"
if [[ ! -f "$build/Tollyra/tollyra.exe" ]]; then
  echo "no runnable folder in $build: run scripts/windows.sh first" >&2
  exit 1
fi
cmake --build "$build" --target tollyra_minimal_window
# Stripped like the shipped game, so that both load what a player's copy would.
minimal="$build/bench/minimal/stripped/tollyra_minimal_window.exe"
mkdir -p "$(dirname "$minimal")"
"$(sed -n 's/^CMAKE_STRIP:FILEPATH=//p' "$build/CMakeCache.txt")" -o "$minimal" \
  "$build/bench/minimal/tollyra_minimal_window.exe"
python3 "$root/bench/measure_wine.py" "$build/Tollyra" "$minimal" "$root/data" "$rounds"
