#!/usr/bin/env bash
# Builds Qt for 64-bit Windows from Debian's own qt6-base source (the same
# version as the host Qt) with MinGW-w64, into a cache outside the checkout:
#   build-qt.sh  ->  prints the install prefix
# The prefix is keyed by the source version and this script's options, so a
# second run finds it and returns at once.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
version="$(dpkg-query -W -f='${Version}' qt6-base-dev)"   # e.g. 6.4.2+dfsg-10
options=(
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF
  -DBUILD_SHARED_LIBS=ON -DCMAKE_BUILD_TYPE=Release
  -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_opengl=OFF -DFEATURE_dynamicgl=OFF
  -DFEATURE_dbus=OFF -DFEATURE_icu=OFF -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF
  -DFEATURE_xml=OFF -DFEATURE_tabletevent=OFF -DFEATURE_direct2d=OFF -DFEATURE_vulkan=OFF
  -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF
  -DFEATURE_jpeg=OFF -DFEATURE_gif=OFF -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_freetype=OFF
  -DFEATURE_system_pcre2=OFF -DFEATURE_system_doubleconversion=OFF -DFEATURE_sql_sqlite=OFF
  -DFEATURE_accessibility=ON -DFEATURE_testlib=ON
)
key="$(printf '%s\n' "$version" "${options[@]}" "$(cat "$here/mingw-toolchain.cmake")" | sha256sum | cut -c1-16)"
cache="${XDG_CACHE_HOME:-$HOME/.cache}/tollyra"
prefix="$cache/qt-windows-$key"
if [[ -f "$prefix/.complete" ]]; then echo "$prefix"; exit 0; fi

# A second run while one builds waits for it rather than deleting its work.
mkdir -p "$cache"
exec 9>"$prefix.lock"
flock 9
if [[ -f "$prefix/.complete" ]]; then echo "$prefix"; exit 0; fi

work="$cache/qt-windows-build-$key"
rm -rf "$work" "$prefix"
mkdir -p "$work/apt/lists/partial" "$work/apt/parts"
# A private source list: the machine's apt configuration is never touched.
cat >"$work/apt/parts/src.sources" <<SRC
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
apt=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$work/apt/parts"
     -o "Dir::State::Lists=$work/apt/lists" -o APT::Sandbox::User=root)
( cd "$work" && apt-get "${apt[@]}" update -qq >&2 &&
  apt-get "${apt[@]}" source --download-only "qt6-base=$version" >&2 )
mkdir "$work/src"
tar -xf "$work"/qt6-base_*.orig.tar.xz -C "$work/src" --strip-components=1
# Qt 6.4 builds its DirectWrite font database into Gui only with Direct2D,
# but the Windows plugin asks for it with DirectWrite 3 alone, and does not
# link without Direct2D; the plugin uses it only when asked to, so the
# plugin follows Gui's condition.
sed -i 's/^#if QT_CONFIG(directwrite3)$/#if QT_CONFIG(directwrite3) \&\& QT_CONFIG(direct2d)/' \
  "$work/src/src/plugins/platforms/windows/qwindowsintegration.cpp"
cmake -S "$work/src" -B "$work/build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$here/mingw-toolchain.cmake" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DCMAKE_INSTALL_PREFIX="$prefix" "${options[@]}" >&2
cmake --build "$work/build" >&2
cmake --install "$work/build" >&2
touch "$prefix/.complete"
rm -rf "$work"
echo "$prefix"
