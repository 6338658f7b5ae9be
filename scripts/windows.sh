#!/usr/bin/env bash
# Builds Tollyra for 64-bit Windows on Debian and tests it under Wine:
#   windows.sh [--without-qt]
# installs what is missing, builds Qt for Windows and GoogleTest into a cache
# outside the checkout when they are not there yet, cross-builds the game, the
# replay driver and the tests in build/windows, runs the tests through CTest
# under Wine, and leaves build/windows/Tollyra (runs on Windows as it is),
# build/windows/Tollyra-windows.zip and, with Qt, the setup program (made with
# the NSIS 3.11 that scripts/windows/build-nsis.sh builds into the same cache,
# tested under Wine), all stripped, with their debug information in
# build/windows/symbols. --without-qt builds and tests only what needs no Qt
# (the rules, the files, the replay driver).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
with_qt=1
[[ "${1:-}" == "--without-qt" ]] && with_qt=0
"$root/scripts/install-deps.sh" build windows
toolchain="$root/scripts/windows/mingw-toolchain.cmake"
cache="${XDG_CACHE_HOME:-$HOME/.cache}/tollyra"
build="$root/build/windows"
mingw_dlls=(
  "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)"
  "$(x86_64-w64-mingw32-g++-posix -print-file-name=libgcc_s_seh-1.dll)"
  "$(x86_64-w64-mingw32-g++-posix -print-file-name=libwinpthread-1.dll)"
)

# GoogleTest from the source Debian ships, built once per version.
gtest_version="$(dpkg-query -W -f='${Version}' googletest)"
gtest_key="$(printf '%s\n' "$gtest_version" "$(cat "$toolchain")" | sha256sum | cut -c1-16)"
gtest="$cache/gtest-windows-$gtest_key"
mkdir -p "$cache"
(
  flock 9  # a second run waits for the first instead of building over it
  if [[ ! -f "$gtest/.complete" ]]; then
    rm -rf "$gtest" "$gtest.build"
    cmake -S /usr/src/googletest -B "$gtest.build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
      -DCMAKE_BUILD_TYPE=Release -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON -DCMAKE_INSTALL_PREFIX="$gtest" >/dev/null
    cmake --build "$gtest.build"
    cmake --install "$gtest.build" >/dev/null
    rm -rf "$gtest.build"
    touch "$gtest/.complete"
  fi
) 9>"$gtest.lock"

dll_dirs="$(dirname "${mingw_dlls[0]}"):$(dirname "${mingw_dlls[2]}")"
configure=(cmake -S "$root" --preset windows)
toolchain_used="$toolchain"
if ((with_qt)); then
  qt="$("$root/scripts/windows/build-qt.sh")"
  # Qt's own toolchain file (what its qt-cmake passes) finds Qt's packages
  # inside the cross root and chains to ours, wherever the checkout that
  # built Qt was.
  toolchain_used="$qt/lib/cmake/Qt6/qt.toolchain.cmake"
  configure+=(-DCMAKE_TOOLCHAIN_FILE="$toolchain_used" -DQT_CHAINLOAD_TOOLCHAIN_FILE="$toolchain"
              -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
              -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=OFF)
  # Qt finds its plugins beside the Qt6Core.dll it loaded; the offscreen
  # platform of the window tests draws with FreeType from a font folder.
  dll_dirs+=":$qt/bin"
  export QT_QPA_FONTDIR=/usr/share/fonts/truetype/liberation
else
  configure+=(-DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON)
fi
# CMake reads a toolchain file only when it first configures a build: one
# configured with the other starts afresh.
if [[ -f "$build/CMakeCache.txt" &&
      "$(sed -n 's/^CMAKE_TOOLCHAIN_FILE:[A-Z]*=//p' "$build/CMakeCache.txt")" != "$toolchain_used" ]]; then
  configure+=(--fresh)
fi
emulator="$root/scripts/windows/wine-run.sh;--template;$build/wine-template;--dlls;$dll_dirs;--"
"${configure[@]}" -DGTest_DIR="$gtest/lib/cmake/GTest" -DCMAKE_CROSSCOMPILING_EMULATOR="$emulator" >/dev/null
cmake --build "$build"

# The folder a player unpacks, laid out by the install rules (dist/): the
# program, the pictures, Qt and the MinGW runtime beside it, and Qt's
# plugins, every binary stripped, with what only a debugger reads kept in
# build/windows/symbols. Made before the tests: the end-to-end test plays
# the game from it.
if ((with_qt)); then
  folder="$build/Tollyra"
  rm -rf "$folder" "$build/symbols" "$build/Tollyra-windows.zip" "$build/Tollyra-windows-symbols.zip"
  cmake --install "$build" --prefix "$folder" >/dev/null
  (cd "$build" && zip -qr Tollyra-windows.zip Tollyra && zip -qr Tollyra-windows-symbols.zip symbols)
fi
ctest --test-dir "$build" --output-on-failure --timeout 1200 -j2
if ((with_qt)); then
  # The setup program (make-setup.sh builds NSIS first when the cache lacks
  # it), and the installer's own test under Wine.
  version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
  setup="$build/tollyra-$version-setup.exe"
  "$root/dist/windows/make-setup.sh" "$folder" "$version" "$setup"
  python3 -u "$root/tests/windows/setup_test.py" "$folder" "$root/dist/windows/make-setup.sh"
  echo "Windows build: $folder, $build/Tollyra-windows.zip and $setup;" \
    "their debug information: $build/symbols and $build/Tollyra-windows-symbols.zip"
fi
