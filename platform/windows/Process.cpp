/*
 * Finds the launcher's own executable file and makes a given folder the working folder, reporting
 * Win32 failures as text.
 */
#include "platform/Process.h"

#include <windows.h>

#include <system_error>

std::filesystem::path LauncherFile(const char* argv0) {
    // GetModuleFileNameW cuts a long path short without failing: grow the
    // buffer until the whole path fits.
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD size = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (size == 0) break;
        // A result equal to the buffer's size means the path was cut: a 300-character path in the
        // first 260-character buffer returns 260, so the buffer doubles to 520 and the call runs
        // again.
        if (size < buffer.size()) {
            buffer.resize(size);
            return std::filesystem::path(buffer);
        }
        if (buffer.size() >= 32768) break;
        buffer.resize(buffer.size() * 2);
    }
    // Fallback: argv0 made absolute against the working folder, or an empty path when that fails.
    std::error_code error;
    const std::filesystem::path self = std::filesystem::absolute(std::filesystem::path(argv0 ? argv0 : ""), error);
    return error ? std::filesystem::path() : self;
}

bool EnterFolder(const std::filesystem::path& folder, std::string& error) {
    if (::SetCurrentDirectoryW(folder.c_str())) return true;
    error = std::system_category().message(static_cast<int>(::GetLastError()));
    return false;
}
