#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it in its own working
# folder, where the pictures, the saved game and the leader table live
# between runs.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"
build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLLYRA_TESTS=OFF >/dev/null
cmake --build "$build" --target tollyra

home="${XDG_DATA_HOME:-$HOME/.local/share}/tollyra"
mkdir -p "$home"
for picture in BKG.bmp Balls.bmp BKG@2x.bmp Balls@2x.bmp; do
  cmp -s "$root/data/$picture" "$home/$picture" || cp "$root/data/$picture" "$home/$picture"
done
# A first start finds an untouched leader table instead of an error box.
if [[ ! -e "$home/Leaders.tbl" ]]; then
  {
    echo "TollyraLeaders"
    for variant in 0 1 2 3; do
      echo "$variant"
      for _ in 1 2 3 4 5; do printf '#\n0\n'; done
    done
  } > "$home/Leaders.tbl"
fi
cd "$home"
exec "$build/ui/tollyra"
