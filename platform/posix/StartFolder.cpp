#include "platform/StartFolder.h"

#include <cstdlib>

namespace {

// The XDG rules: a variable that is empty or not an absolute path (a
// literal "~" included) is ignored.
std::filesystem::path AbsoluteFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] != '/') return {};
    return std::filesystem::path(value);
}

}  // namespace

// ${XDG_DATA_HOME:-~/.local/share}/tollyra.
std::filesystem::path PlayerFolderPath() {
    std::filesystem::path data = AbsoluteFromEnvironment("XDG_DATA_HOME");
    if (data.empty()) {
        const std::filesystem::path home = AbsoluteFromEnvironment("HOME");
        if (home.empty()) return {};
        data = home / ".local" / "share";
    }
    // Not normalised: "link/.." means what the system makes of it.
    return data / "tollyra";
}

// TMPDIR as asked, relative to where the launcher started, so that the
// folder is found again to remove it after the game moved elsewhere; a
// TMPDIR that cannot hold one gives way to /tmp, never to the folder the
// game was started in.
std::vector<std::filesystem::path> TemporaryBases() {
    const std::filesystem::path fallback("/tmp");
    const char* value = std::getenv("TMPDIR");
    if (value == nullptr || value[0] == '\0') return {fallback};
    std::error_code error;
    const std::filesystem::path base = std::filesystem::absolute(std::filesystem::path(value), error);
    if (error || base == fallback) return {fallback};
    return {base, fallback};
}

// The launcher prepared the player's folder and started the game in it, or
// in a temporary folder that it removes once the game has ended.
TStartFolder EnterPlayerFolder() { return TStartFolder{true, {}, {}}; }
