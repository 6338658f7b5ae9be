// Where a key sits on the keyboard, whatever the layout types there. Qt hands
// on the system's own number for the key, and each system numbers its keys
// in its own way.
#pragma once

#include <cstdint>

// The key's number in the PC keyboard's scan code set 1 (Linux numbers its
// keys the same way), or 0 when the system's number names no such key.
uint32_t PcScanCode(uint32_t nativeScanCode);
