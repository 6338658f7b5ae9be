#!/usr/bin/env bash
# Runs one Windows program under Wine for a test and returns its exit code:
#   wine-run.sh --template DIR --dlls DIR[:DIR...] -- PROGRAM [ARGS...]
# Each run gets a Wine prefix of its own in a temporary folder, so no test
# sees what another left. A prefix takes Wine long to make, so the first run
# makes DIR once and every run starts from a copy of it: hard links for the
# read-only system files, real copies of what Wine writes (the registry and
# the users' folders). The DLL folders go on Wine's search path.
set -uo pipefail
template="" dlls=""
while (($#)); do
  case "$1" in
    --template) template="$2"; shift 2 ;;
    --dlls) dlls="$2"; shift 2 ;;
    --) shift; break ;;
    *) break ;;
  esac
done
# Wine writes menus, desktop links and caches into the home folder it runs
# under: give it one inside the scratch or template folder, never the user's.
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe=" WINEARCH=win64
# A display would let Wine open boxes of its own; the tests that need one
# start their own X server and say so.
[[ -n "${TOLLYRA_WINE_DISPLAY:-}" ]] && export DISPLAY="$TOLLYRA_WINE_DISPLAY" || unset DISPLAY

if [[ -n "$template" && ! -f "$template/.complete" ]]; then
  mkdir -p "$(dirname "$template")"
  (
    flock 9
    if [[ ! -f "$template/.complete" ]]; then
      rm -rf "$template" "$template.home"
      mkdir -p "$template.home"
      HOME="$template.home" XDG_CONFIG_HOME="$template.home/config" XDG_DATA_HOME="$template.home/data" \
        XDG_CACHE_HOME="$template.home/cache" WINEPREFIX="$template" wineboot -i >/dev/null 2>&1
      WINEPREFIX="$template" wineserver -w
      touch "$template/.complete"
    fi
  ) 9>"$template.lock"
fi

scratch="$(mktemp -d "${TMPDIR:-/tmp}/tollyra-wine-XXXXXX")"
export WINEPREFIX="$scratch/prefix" HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/config" \
  XDG_DATA_HOME="$scratch/home/data" XDG_CACHE_HOME="$scratch/home/cache"
mkdir -p "$HOME"
cleanup() {
  wineserver -k >/dev/null 2>&1
  wineserver -w >/dev/null 2>&1
  rm -rf "$scratch"
}
trap cleanup EXIT
if [[ -n "$template" ]]; then
  cp -al "$template" "$WINEPREFIX" 2>/dev/null || { rm -rf "$WINEPREFIX"; cp -a "$template" "$WINEPREFIX"; }
  rm -f "$WINEPREFIX/.complete" "$WINEPREFIX/wineserver"
  for file in "$WINEPREFIX"/*.reg; do cp --remove-destination "$template/${file##*/}" "$file"; done
  rm -rf "$WINEPREFIX/drive_c/users" && cp -a "$template/drive_c/users" "$WINEPREFIX/drive_c/users"
fi
if [[ -n "$dlls" ]]; then
  path=""
  IFS=: read -r -a folders <<<"$dlls"
  for folder in "${folders[@]}"; do path+="${path:+;}Z:${folder//\//\\}"; done
  export WINEPATH="$path"
fi
wine "$@"
status=$?
exit "$status"
