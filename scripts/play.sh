#!/usr/bin/env bash
# Installs what is missing, builds the game and plays a sample position
# through the headless replay driver (the game window is not built yet).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"
build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLLYRA_TESTS=OFF >/dev/null
cmake --build "$build" --target tollyra-replay
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
echo "The game window is not built yet; replaying a sample move headless instead."
cd "$work"
"$build/tools/tollyra-replay" --seed 1 "$root/tests/replay/cases/lines-figure/in.sav" out.sav 8 8 4 2
echo "Position after the move:"
tr '\n' ' ' < out.sav
echo
