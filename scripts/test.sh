#!/usr/bin/env bash
# Installs what is missing, builds everything with the sanitizers and runs
# every test through CTest, then builds the Debian package and checks it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh" build run test
build="$root/build/test"
cmake -S "$root" --preset test >/dev/null
cmake --build "$build"
export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
ctest --test-dir "$build" --output-on-failure --timeout 1200 -j2

# The undo snapshot's writer is the game's one second thread: its tests
# again, built alone with ThreadSanitizer.
tsan="$root/build/tsan"
cmake -S "$root" --preset tsan >/dev/null
cmake --build "$tsan" --target writer_tests
TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}" \
  ctest --test-dir "$tsan" --output-on-failure --timeout 600 -R '^writer_tests$'

# The file readers' fuzzers need clang's libFuzzer: a bounded run of each.
fuzz="$root/build/fuzz"
cmake -S "$root" --preset fuzz >/dev/null
cmake --build "$fuzz" --target savegame_fuzz leaders_fuzz
ctest --test-dir "$fuzz" --output-on-failure --timeout 600 -R '^fuzz_'

# The Debian package, from a Release build of the game alone: built by CPack
# and checked unpacked in temporary folders, never installed.
package="$root/build/package"
cmake -S "$root" --preset package >/dev/null
cmake --build "$package" --target tollyra tollyra_docs
ctest --test-dir "$package" --output-on-failure --timeout 600

# The Windows build, cross-built with MinGW-w64 and tested under Wine: the
# game's tests, the real window, the runnable folder and the setup program.
"$root/scripts/windows.sh"
