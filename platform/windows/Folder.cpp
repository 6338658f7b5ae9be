// The folder layer on Windows. Win32 has no calls relative to an open
// folder, so names are joined to the folder's path; the folder stays open
// without delete sharing while it is held, so it cannot be renamed or
// removed under the launcher. No link is ever followed where the player's
// folder is written: names are opened with FILE_FLAG_OPEN_REPARSE_POINT,
// and every reparse point (symbolic link, junction, anything else) is
// taken for a link, the player's own.
#include "platform/Folder.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>

#include "platform/windows/WindowsHelpers.h"

namespace {

HANDLE Handle(long long handle) { return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(handle)); }

// From 1601-01-01 (the system's epoch, in 100 ns) to 1970-01-01.
constexpr std::int64_t EpochGap = 116444736000000000;

std::int64_t Nanoseconds(const FILETIME& time) {
    const std::int64_t ticks = static_cast<std::int64_t>(time.dwHighDateTime) << 32 | time.dwLowDateTime;
    return (ticks - EpochGap) * 100;
}

FILETIME FileTime(std::int64_t nanoseconds) {
    const auto ticks = static_cast<std::uint64_t>(nanoseconds / 100 + EpochGap);
    return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

// The full name of name inside folder, or empty for a name that is not one
// plain name of this folder.
std::wstring Inside(const std::filesystem::path& folder, const std::string& name) {
    if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\:") != std::string::npos) return {};
    const std::wstring wide = WideFromUtf8(name);
    if (wide.empty()) return {};
    std::wstring full = folder.wstring();
    if (!full.empty() && full.back() != L'\\' && full.back() != L'/') full += L'\\';
    return full + wide;
}

TFolder::TEntry EntryOf(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handle, &info)) return {TFolder::TKind::Other};
    TFolder::TEntry entry;
    entry.kind = (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ? TFolder::TKind::Link
                 : (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0  ? TFolder::TKind::Folder
                 : ::GetFileType(handle) == FILE_TYPE_DISK                 ? TFolder::TKind::File
                                                                           : TFolder::TKind::Other;
    entry.size = static_cast<std::int64_t>(static_cast<std::uint64_t>(info.nFileSizeHigh) << 32 | info.nFileSizeLow);
    entry.modified = Nanoseconds(info.ftLastWriteTime);
    return entry;
}

bool Missing(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

// Opens what full names; links are not followed unless asked.
HANDLE OpenEntry(const std::wstring& full, DWORD access, TFolder::TLinks links) {
    const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (links == TFolder::TLinks::Keep ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
    return ::CreateFileW(full.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, flags, nullptr);
}

// Opens a folder for holding: never a plain file, and with Keep never a link.
HANDLE OpenFolder(const std::wstring& full, TFolder::TLinks links, std::string& error) {
    const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (links == TFolder::TLinks::Keep ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
    const HANDLE handle = ::CreateFileW(full.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, flags, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        error = LastErrorText();
        return nullptr;
    }
    if (EntryOf(handle).kind != TFolder::TKind::Folder) {
        ::CloseHandle(handle);
        error = "not a folder";
        return nullptr;
    }
    return handle;
}

// Writes a temporary file beside name; its full name, or empty with the reason.
std::wstring WriteTemporary(const std::filesystem::path& folder, const std::string& name, const std::string& data,
                            std::optional<std::int64_t> modified, std::string& error) {
    std::wstring temporary;
    const HANDLE handle = CreateTemporary(Inside(folder, name), temporary);
    if (handle == INVALID_HANDLE_VALUE) {
        error = LastErrorText();
        return {};
    }
    bool ok = WriteAll(handle, data);
    if (ok && modified) {
        const FILETIME time = FileTime(*modified);
        ok = ::SetFileTime(handle, nullptr, nullptr, &time) != 0;
    }
    // Whole on the disk before the name leads to it: a crash must never leave
    // an empty picture that looks like one the player made.
    ok = ok && ::FlushFileBuffers(handle);
    if (!ok) error = LastErrorText();
    ::CloseHandle(handle);
    if (!ok) {
        ::DeleteFileW(temporary.c_str());
        return {};
    }
    return temporary;
}

}  // namespace

TFolder::~TFolder() {
    if (handle_ >= 0) ::CloseHandle(Handle(handle_));
}

TFolder::TFolder(TFolder&& other) noexcept : handle_(other.handle_), path_(std::move(other.path_)) {
    other.handle_ = -1;
}

TFolder& TFolder::operator=(TFolder&& other) noexcept {
    if (this != &other) {
        if (handle_ >= 0) ::CloseHandle(Handle(handle_));
        handle_ = other.handle_;
        path_ = std::move(other.path_);
        other.handle_ = -1;
    }
    return *this;
}

bool TFolder::Open(const std::filesystem::path& path, bool make, std::string& error) {
    std::string refused;  // why a missing folder could not be made
    if (make) {
        // The folders are made with the permissions they inherit: under the
        // player's profile those already keep other accounts out.
        std::filesystem::path made;
        for (const auto& part : path) {
            made /= part;
            if (!made.has_relative_path() || ::GetFileAttributesW(made.c_str()) != INVALID_FILE_ATTRIBUTES) continue;
            if (!::CreateDirectoryW(made.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS) {
                refused = LastErrorText();
                break;
            }
        }
    }
    const HANDLE handle = OpenFolder(path.wstring(), TLinks::Follow, error);
    if (handle == nullptr) {
        if (!refused.empty()) error = refused;
        return false;
    }
    *this = TFolder();
    handle_ = static_cast<long long>(reinterpret_cast<std::intptr_t>(handle));
    path_ = path;
    return true;
}

bool TFolder::OpenInside(const TFolder& parent, const std::string& name, std::string& error) {
    const std::wstring full = Inside(parent.path_, name);
    if (full.empty()) {
        error = "not a plain name";
        return false;
    }
    if (!::CreateDirectoryW(full.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS) {
        error = LastErrorText();
        return false;
    }
    const HANDLE handle = OpenFolder(full, TLinks::Keep, error);
    if (handle == nullptr) return false;
    *this = TFolder();
    handle_ = static_cast<long long>(reinterpret_cast<std::intptr_t>(handle));
    path_ = parent.path_ / std::filesystem::path(full).filename();
    return true;
}

TFolder::TEntry TFolder::Look(const std::string& name, TLinks links) const {
    const std::wstring full = Inside(path_, name);
    if (full.empty()) return {};
    const HANDLE handle = OpenEntry(full, FILE_READ_ATTRIBUTES, links);
    if (handle == INVALID_HANDLE_VALUE) {
        if (Missing(::GetLastError())) return {};
        // There, but closed to this account: not the launcher's to touch.
        return ::GetFileAttributesW(full.c_str()) == INVALID_FILE_ATTRIBUTES ? TEntry{} : TEntry{TKind::Other};
    }
    const TEntry entry = EntryOf(handle);
    ::CloseHandle(handle);
    return entry;
}

std::vector<std::string> TFolder::Files() const {
    std::vector<std::string> names;
    WIN32_FIND_DATAW found{};
    std::wstring pattern = path_.wstring();
    if (!pattern.empty() && pattern.back() != L'\\' && pattern.back() != L'/') pattern += L'\\';
    pattern += L'*';
    const HANDLE search = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch,
                                             nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        const std::string name = Utf8FromWide(found.cFileName);
        if (Look(name, TLinks::Follow).kind == TKind::File) names.push_back(name);
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    std::sort(names.begin(), names.end());
    return names;
}

bool TFolder::Read(const std::string& name, std::string& data, std::size_t limit, TLinks links,
                   std::string& error) const {
    const std::wstring full = Inside(path_, name);
    if (full.empty()) {
        error = "not a plain name";
        return false;
    }
    const HANDLE handle = OpenEntry(full, GENERIC_READ, links);
    if (handle == INVALID_HANDLE_VALUE) {
        error = LastErrorText();
        return false;
    }
    bool ok = EntryOf(handle).kind == TKind::File;
    if (!ok) error = "not a plain file";
    data.clear();
    std::vector<char> buffer(65536);
    while (ok) {
        DWORD got = 0;
        if (!::ReadFile(handle, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) {
            error = LastErrorText();
            ok = false;
        }
        if (!ok || got == 0) break;
        if (data.size() + got > limit) {
            error = "too large";
            ok = false;
        } else {
            data.append(buffer.data(), got);
        }
    }
    ::CloseHandle(handle);
    return ok;
}

bool TFolder::Replace(const std::string& name, const std::string& data, std::optional<std::int64_t> modified,
                      std::string& error) const {
    const std::wstring target = Inside(path_, name);
    if (target.empty()) {
        error = "not a plain name";
        return false;
    }
    const std::wstring temporary = WriteTemporary(path_, name, data, modified, error);
    if (temporary.empty()) return false;
    // A rename replaces the entry itself: a link there is replaced, not followed.
    if (!::MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        error = LastErrorText();
        ::DeleteFileW(temporary.c_str());
        return false;
    }
    return true;
}

bool TFolder::Add(const std::string& name, const std::string& data, std::string& error) const {
    const std::wstring target = Inside(path_, name);
    if (target.empty()) {
        error = "not a plain name";
        return false;
    }
    const std::wstring temporary = WriteTemporary(path_, name, data, {}, error);
    if (temporary.empty()) return false;
    if (::MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) return true;
    const DWORD failure = ::GetLastError();
    ::DeleteFileW(temporary.c_str());
    // Someone was quicker: theirs stays.
    if (failure == ERROR_ALREADY_EXISTS || failure == ERROR_FILE_EXISTS) return true;
    error = SystemErrorText(failure);
    return false;
}

std::optional<std::filesystem::path> MakeTemporaryFolder(const std::filesystem::path& base, std::string& error) {
    // Only this account may enter it, whoever else may use base.
    TOwnerOnly ownerOnly(TOwnerOnly::TKind::Folder);
    if (ownerOnly.Attributes() == nullptr) {
        error = "cannot tell this account";
        return std::nullopt;
    }
    std::optional<std::filesystem::path> made;
    for (int attempt = 0; attempt < 100 && !made; ++attempt) {
        const std::filesystem::path folder = base / TemporaryName(L"tollyra").substr(1);
        if (::CreateDirectoryW(folder.c_str(), ownerOnly.Attributes())) {
            made = folder;
        } else if (::GetLastError() != ERROR_ALREADY_EXISTS) {
            error = LastErrorText();
            break;
        }
    }
    return made;
}
