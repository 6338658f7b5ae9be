#!/usr/bin/env bash
# Builds the Windows setup program from the runnable Windows folder:
#   make-setup.sh FOLDER VERSION OUTFILE
# It lists the folder's files for the installer, for the uninstaller and for
# the record in the registry that a later upgrade removes, so that
# uninstalling or upgrading removes exactly what was installed and nothing
# else. The NSIS is the one scripts/windows/build-nsis.sh builds.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
folder="$(cd "$1" && pwd)"; version="$2"; out="$(realpath -m "$3")"
work="$(mktemp -d)"; trap 'rm -rf "$work"' EXIT
# NSIS paths use backslashes; the names are plain ASCII file names of ours.
( cd "$folder"
  find . -type d ! -name . -printf '%P\n' | sort | while read -r dir; do
    printf 'CreateDirectory "$INSTDIR\\%s"\n' "${dir//\//\\}"; done
  find . -type f -printf '%P\n' | sort | while read -r file; do
    printf 'SetOutPath "$INSTDIR\\%s"\nFile "/oname=%s" "%s"\n' \
      "$(dirname "$file" | sed 's#^\.$##; s#/#\\#g')" "$(basename "$file")" "$folder/$file"; done
  echo 'SetOutPath "$INSTDIR"'
) | sed 's#\\"$#"#' >"$work/files.nsh"
( cd "$folder"
  find . -type f -printf '%P\n' | sort | while read -r file; do
    printf 'Delete "$INSTDIR\\%s"\n' "${file//\//\\}"; done
  find . -depth -type d ! -name . -printf '%P\n' | while read -r dir; do
    printf 'RMDir "$INSTDIR\\%s"\n' "${dir//\//\\}"; done
) >"$work/unfiles.nsh"
( cd "$folder"
  find . -type f -printf '%P\n' | sort | awk '{ gsub("/", "\\"); printf "WriteRegStr SHCTX \"${RECORD_KEY}\" \"f%04d\" \"%s\"\n", NR, $0 }'
  find . -depth -type d ! -name . -printf '%P\n' | awk '{ gsub("/", "\\"); printf "WriteRegStr SHCTX \"${RECORD_KEY}\" \"d%04d\" \"%s\"\n", NR, $0 }'
) >"$work/record.nsh"
# Windows wants four numbers in a file's version: 1.0 becomes 1.0.0.0.
fileversion="$version"
while [[ "$(tr -cd . <<<"$fileversion")" != ... ]]; do fileversion+=.0; done
# The copyright line is the about box's, as in the game's own version information.
copyright="$(sed -n 's#.*<string>\(© [^<]*\)</string>.*#\1#p' "$here/../../ui/AboutBoxUnit.ui")"
[[ -n "$copyright" ]] || { echo "make-setup.sh: no copyright line in ui/AboutBoxUnit.ui" >&2; exit 1; }
nsis="$("$here/../../scripts/windows/build-nsis.sh")"
"$nsis/Bin/makensis" -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DFILEVERSION="$fileversion" -DOUTFILE="$out" \
  -DCOPYRIGHT="$copyright" \
  -DICON="$here/../../data/icons/tollyra.ico" \
  -DFILES="$work/files.nsh" -DUNFILES="$work/unfiles.nsh" -DRECORD="$work/record.nsh" "$here/tollyra.nsi"
