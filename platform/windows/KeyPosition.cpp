#include "platform/KeyPosition.h"

// Windows passes the scan code itself, with bit 8 set for the extended keys,
// which have no number of their own in set 1.
uint32_t PcScanCode(uint32_t nativeScanCode) {
    constexpr uint32_t Extended = 0x100;
    return nativeScanCode < Extended ? nativeScanCode : 0;
}
