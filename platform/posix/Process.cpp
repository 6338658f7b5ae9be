#include "platform/Process.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include <string_view>

std::filesystem::path LauncherFile(const char* argv0) {
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) return self;
    // Without /proc: the name it was started by, looked up on PATH as the
    // shell did.
    std::string_view name = argv0;
    if (name.find('/') == std::string_view::npos) {
        const char* path = std::getenv("PATH");
        std::string_view folders = path != nullptr ? path : "";
        while (true) {
            const std::size_t colon = folders.find(':');
            const std::filesystem::path candidate =
                std::filesystem::path(folders.substr(0, colon).empty() ? "." : folders.substr(0, colon)) / name;
            if (::access(candidate.c_str(), X_OK) == 0) return std::filesystem::canonical(candidate, error);
            if (colon == std::string_view::npos) break;
            folders.remove_prefix(colon + 1);
        }
    }
    self = std::filesystem::canonical(std::filesystem::path(name), error);
    return error ? std::filesystem::absolute(std::filesystem::path(name), error) : self;
}

bool EnterFolder(const std::filesystem::path& folder, std::string& error) {
    if (::chdir(folder.c_str()) != 0) {
        error = std::strerror(errno);
        return false;
    }
    // As cd would: the game and its shell children see where they are.
    ::setenv("PWD", folder.c_str(), 1);
    return true;
}
