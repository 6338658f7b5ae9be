#!/usr/bin/env bash
# Random play in the real window of the sanitizer build, under its own Xvfb
# and openbox, for as long as asked:
#   bench/soak.sh [SECONDS] [SEED]
# with a fresh seed unless given one (the test command's soak takes its seed
# from the commit); prints the seed and the figures (actions, answers to
# boxes, games ended, windows the window manager hid and the soak brought back).
# Unlike the test, it records each fault, starts the program afresh and plays on.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-600}"
"$root/scripts/install-deps.sh"
build="$root/build/test"
cmake -S "$root" --preset test >/dev/null
cmake --build "$build" --target tollyra
TOLLYRA_SOAK_KEEP_GOING=1 exec python3 "$root/tests/e2e/soak_test.py" "$build/ui/tollyra" "$root/data" "$seconds" ${2:+"$2"}
