#include "platform/KeyPosition.h"

// X11 and Wayland pass on xkb key codes: Linux's key number plus 8, up to 255.
// Platforms without them (offscreen) pass 0.
uint32_t PcScanCode(uint32_t nativeScanCode) {
    constexpr uint32_t XkbOffset = 8, XkbLast = 255;
    return nativeScanCode > XkbOffset && nativeScanCode <= XkbLast ? nativeScanCode - XkbOffset : 0;
}
