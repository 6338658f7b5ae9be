#!/usr/bin/env bash
# What an accepted move spends writing the undo snapshot (in the move, as
# the game did, and handed to the background writer, as it does now), and
# what the saved game and the leader table at a game end cost the window's
# thread, on this machine's disk, built without sanitizers:
#   bench/undo_write.sh [BUILD_DIR] [MOVES] [FOLDER]
# FOLDER (default: a fresh folder beside the player's, under
# ${XDG_DATA_HOME:-~/.local/share}) must be on the disk to be judged. The
# moves are timed twice: on a quiet disk, and while another program writes
# a large file and syncs it, as a browser or an update does beside the game.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build/bench}"
moves="${2:-500}"
parent="${3:-${XDG_DATA_HOME:-$HOME/.local/share}}"
cmake -S "$root" --preset bench -B "$build" >/dev/null
cmake --build "$build" --target tollyra_undo_write_bench >/dev/null
mkdir -p "$parent"
folder="$(mktemp -d "$parent/tollyra-undo-bench.XXXXXX")"
writer=""
cleanup() {
  if [[ -n "$writer" ]]; then
    # The loop first, then the dd it started, so none starts afresh.
    children="$(ps -o pid= --ppid "$writer" || true)"
    kill "$writer" 2>/dev/null || true
    [[ -z "$children" ]] || kill $children 2>/dev/null || true
    wait "$writer" 2>/dev/null || true
  fi
  rm -rf "$folder"
}
trap cleanup EXIT
df -hT "$folder" | tail -n 1
echo "== quiet disk"
"$build/bench/tollyra_undo_write_bench" "$folder" "$moves"
echo "== beside a writer of 256 MiB files, each synced"
( while :; do dd if=/dev/zero of="$folder/busy" bs=1M count=256 conv=fsync status=none; done ) &
writer=$!
sleep 1
"$build/bench/tollyra_undo_write_bench" "$folder" "$moves"
