#include "storage/Files.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "storage/WidePath.h"

namespace {

// Closes the handle when it goes out of scope.
class THandle {
public:
    explicit THandle(HANDLE handle) : handle_(handle) {}
    ~THandle() { Close(); }
    THandle(const THandle&) = delete;
    THandle& operator=(const THandle&) = delete;
    HANDLE Get() const { return handle_; }
    bool Valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    bool Close() {
        const bool ok = !Valid() || ::CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
        return ok;
    }

private:
    HANDLE handle_;
};

bool WriteAll(HANDLE file, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(text.size() - done, 1 << 20));
        DWORD written = 0;
        if (!::WriteFile(file, text.data() + done, chunk, &written, nullptr) || written == 0) return false;
        done += written;
    }
    return true;
}

// A new file beside path that nobody else has opened: a fresh name is tried
// until one did not exist yet.
HANDLE CreateTemporary(const std::wstring& path, std::wstring& temp) {
    static std::uint32_t counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::uint64_t mix = (::GetTickCount64() << 20) ^ (std::uint64_t{::GetCurrentProcessId()} << 8) ^ ++counter;
        temp = path + L'.';
        for (int shift = 20; shift >= 0; shift -= 4) temp += L"0123456789abcdef"[(mix >> shift) & 0xf];
        const HANDLE file = ::CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE || ::GetLastError() != ERROR_FILE_EXISTS) return file;
    }
    return INVALID_HANDLE_VALUE;
}

}  // namespace

std::wstring WidePath(const std::string& path) {
    if (path.empty()) return {};
    const int size = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), static_cast<int>(path.size()),
                                           nullptr, 0);
    if (size <= 0) return {};
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), static_cast<int>(path.size()), wide.data(), size);
    // A NUL inside the name would cut it short where the system reads it.
    return wide.find(L'\0') == std::wstring::npos ? wide : std::wstring();
}

bool ReadWholeFile(const std::string& path, std::string& text, std::size_t limit) {
    const std::wstring wide = WidePath(path);
    if (wide.empty()) return false;
    // Without backup semantics a folder does not open; a pipe or a device
    // does, and is refused by its type.
    THandle file(::CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid() || ::GetFileType(file.Get()) != FILE_TYPE_DISK) return false;
    text.clear();
    char buffer[4096];
    for (;;) {
        DWORD n = 0;
        if (!::ReadFile(file.Get(), buffer, sizeof buffer, &n, nullptr)) return false;
        if (n == 0) return true;
        if (text.size() + n > limit) return false;
        text.append(buffer, n);
    }
}

bool WriteFileAtomically(const std::string& path, const std::string& text) {
    const std::wstring wide = WidePath(path);
    if (wide.empty()) return false;
    std::wstring temp;
    THandle file(CreateTemporary(wide, temp));
    if (!file.Valid()) return false;
    bool ok = WriteAll(file.Get(), text) && ::FlushFileBuffers(file.Get());
    ok = file.Close() && ok;
    // The rename reaches the disk before the call returns; a folder in the
    // way, or a file another program holds without sharing, makes it fail.
    ok = ok && ::MoveFileExW(temp.c_str(), wide.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!ok) ::DeleteFileW(temp.c_str());
    return ok;
}

bool IsRegularFile(const std::string& path) {
    const std::wstring wide = WidePath(path);
    const DWORD attributes = wide.empty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributesW(wide.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE));
}

bool MoveAside(const std::string& from, const std::string& to) {
    const std::wstring wideFrom = WidePath(from), wideTo = WidePath(to);
    if (wideFrom.empty() || wideTo.empty()) return false;
    if (::MoveFileExW(wideFrom.c_str(), wideTo.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
    const DWORD error = ::GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}
