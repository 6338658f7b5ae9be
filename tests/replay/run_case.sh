#!/usr/bin/env bash
# Plays one recorded case through the replay driver in a scratch folder and
# compares the saved game and the texts it printed with the expected ones:
#   run_case.sh [--names IN OUT] [EMULATOR...] REPLAY CASE_DIR
# --names gives the driver the saved games under these names in the scratch
# folder instead of the case's own path and out.sav.
set -euo pipefail
in_name="" out_name="out.sav"
if [[ "${1:-}" == --names ]]; then
  in_name="$2" out_name="$3"
  shift 3
fi
replay=("${@:1:$#-1}")
case_dir="${!#}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
read -r -a args < "$case_dir/args"
seed=("${args[@]:0:2}")
moves=("${args[@]:2}")
in="$case_dir/in.sav"
if [[ -n "$in_name" ]]; then
  cp "$in" "$work/$in_name"
  in="$in_name"
fi
(cd "$work" && "${replay[@]}" "${seed[@]}" "$in" "$out_name" "${moves[@]}" > printed.txt)
diff -u "$case_dir/expected.sav" "$work/$out_name"
diff -u "$case_dir/expected.txt" "$work/printed.txt"
