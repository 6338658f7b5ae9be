#include "platform/TestSystem.h"

// Windows has named pipes, but never in a folder beside the files.
bool MakeFifo(const std::string&) { return false; }

// Windows reports changes to a folder, never a file being opened.
std::optional<std::set<std::string>> OpenedDuring(const std::function<void()>& run) {
    run();
    return std::nullopt;
}

uint32_t NativeKeyCode(uint32_t pcScanCode) { return pcScanCode; }
