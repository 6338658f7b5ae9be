#!/usr/bin/env bash
# Plays one recorded case through the replay driver in a scratch folder and
# compares the saved game and the texts it printed with the expected ones:
#   run_case.sh [EMULATOR...] REPLAY CASE_DIR
set -euo pipefail
replay=("${@:1:$#-1}")
case_dir="${!#}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
read -r -a args < "$case_dir/args"
seed=("${args[@]:0:2}")
moves=("${args[@]:2}")
(cd "$work" && "${replay[@]}" "${seed[@]}" "$case_dir/in.sav" out.sav "${moves[@]}" > printed.txt)
diff -u "$case_dir/expected.sav" "$work/out.sav"
diff -u "$case_dir/expected.txt" "$work/printed.txt"
