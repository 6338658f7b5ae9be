#!/usr/bin/env bash
# Installs what building and running need, builds the game and starts it
# through its launcher, which prepares the player's folder as the installed
# game does.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh" build run
build="$root/build/release"
cmake -S "$root" --preset release >/dev/null
cmake --build "$build" --target tollyra
exec "$build/bin/tollyra"
