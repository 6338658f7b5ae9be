// What tests do to a folder that each system does its own way.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>

// Makes a FIFO at name; false where the system has none (failing to make
// one where it has them fails the test).
bool MakeFifo(const std::string& name);

// The names of the working folder's files opened while run runs; nothing
// where the system cannot watch files being opened.
std::optional<std::set<std::string>> OpenedDuring(const std::function<void()>& run);

// The number this system's key events carry for the key with the given PC
// scan code (set 1): X11 adds 8 to it, Windows hands it on as it is.
uint32_t NativeKeyCode(uint32_t pcScanCode);
