#!/usr/bin/env bash
# Builds NSIS from the nsis source of Debian's next release (Debian 12's own
# NSIS predates the fix of the plug-in folder of a setup that runs as
# SYSTEM): makensis for this machine, the 64-bit Windows stubs and plug-ins
# with MinGW-w64, into a cache outside the checkout:
#   build-nsis.sh  ->  prints the prefix; makensis is PREFIX/Bin/makensis
# The folder is keyed by the source version, this script's options and its
# change of the source, so a second run finds it and returns at once.
set -euo pipefail
version=3.11-1
upstream="${version%-*}"
options=(
  TARGET_ARCH=amd64 XGCC_W32_PREFIX=x86_64-w64-mingw32-
  VERSION="$upstream" VER_MAJOR="${upstream%%.*}" VER_MINOR="${upstream#*.}" VER_REVISION=0 VER_BUILD=0
  # makensis finds its stubs, plug-ins and headers in the folder above its own.
  NSIS_CONFIG_CONST_DATA_PATH=no
  # Only what our setup needs: no documentation, no tools for Windows users
  # beside the interface files.
  "SKIPUTILS=Library/RegTool,MakeLangId,Makensisw,NSIS Menu,SubStart,VPatch/Source/GenPat,zip2exe"
  SKIPMISC=VPatch SKIPDOC=all DOCTYPES=
)
targets=(install-compiler install-stubs install-plugins install-contrib install-includes install-conf install-utils)
key="$(printf '%s\n' "$version" "${options[@]}" "${targets[@]}" "$(sed -n '/^# makensis on Linux/,/^grep/p' "${BASH_SOURCE[0]}")" \
  | sha256sum | cut -c1-16)"
cache="${XDG_CACHE_HOME:-$HOME/.cache}/tollyra"
prefix="$cache/nsis-$key"
if [[ -f "$prefix/.complete" ]]; then echo "$prefix"; exit 0; fi

# A second run while one builds waits for it rather than deleting its work.
mkdir -p "$cache"
exec 9>"$prefix.lock"
flock 9
if [[ -f "$prefix/.complete" ]]; then echo "$prefix"; exit 0; fi

work="$cache/nsis-build-$key"
rm -rf "$work" "$prefix"
mkdir -p "$work/apt/lists/partial" "$work/apt/parts"
# A private source list: the machine's apt configuration is never touched.
cat >"$work/apt/parts/src.sources" <<SRC
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: trixie
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
apt=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$work/apt/parts"
     -o "Dir::State::Lists=$work/apt/lists" -o APT::Sandbox::User=root)
# Only the upstream tarball (apt checks it against the signed index): the
# build below is ours, not Debian's packaging.
( cd "$work" && apt-get "${apt[@]}" update -qq >&2 &&
  apt-get "${apt[@]}" source --download-only --tar-only "nsis=$version" >&2 )
mkdir "$work/src"
tar -xf "$work/nsis_$upstream.orig.tar.gz" -C "$work/src" --strip-components=1
# makensis on Linux starts from the 32-bit target, whose stubs need a second
# MinGW; ours builds only 64-bit setups, so it starts from that target.
sed -i 's/^\([[:space:]]*\)m_target_type=TARGET_X86UNICODE;\r$/\1m_target_type=TARGET_AMD64;\r/' \
  "$work/src/Source/build.cpp"
grep -q 'm_target_type=TARGET_AMD64;' "$work/src/Source/build.cpp"
( cd "$work/src" && scons -Q -j"$(nproc)" "${options[@]}" PREFIX="$prefix" PREFIX_BIN="$prefix/Bin" "${targets[@]}" >&2 )
"$prefix/Bin/makensis" -VERSION >/dev/null
touch "$prefix/.complete"
rm -rf "$work"
echo "$prefix"
