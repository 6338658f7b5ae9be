#include "platform/Files.h"

#include <windows.h>
#include <aclapi.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/windows/AccessRules.h"
#include "platform/windows/WindowsHelpers.h"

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

// Gives the file the access rules of its own that the file at old has.
bool KeepAccessRules(const std::wstring& old, HANDLE file) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const DWORD error = ::GetNamedSecurityInfoW(old.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                                nullptr, nullptr, nullptr, &descriptor);
    if (error == ERROR_FILE_NOT_FOUND) return true;  // a new file: the folder's rules
    if (error != ERROR_SUCCESS) return false;
    std::vector<unsigned char> rules;
    bool isProtected = false;
    const bool own = OwnAccessRules(descriptor, rules, isProtected);
    ::LocalFree(descriptor);
    if (!own) return true;
    return ::SetSecurityInfo(file, SE_FILE_OBJECT,
                             DACL_SECURITY_INFORMATION | (isProtected ? PROTECTED_DACL_SECURITY_INFORMATION
                                                                      : UNPROTECTED_DACL_SECURITY_INFORMATION),
                             nullptr, nullptr, reinterpret_cast<PACL>(rules.data()), nullptr) == ERROR_SUCCESS;
}

}  // namespace

bool OwnAccessRules(PSECURITY_DESCRIPTOR descriptor, std::vector<unsigned char>& rules, bool& isProtected) {
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    PACL access = nullptr;
    BOOL present = FALSE, defaulted = FALSE;
    if (!::GetSecurityDescriptorControl(descriptor, &control, &revision) ||
        !::GetSecurityDescriptorDacl(descriptor, &present, &access, &defaulted) || !present || access == nullptr)
        return false;
    isProtected = (control & SE_DACL_PROTECTED) != 0;
    rules.assign(access->AclSize, 0);
    const auto list = reinterpret_cast<PACL>(rules.data());
    if (!::InitializeAcl(list, access->AclSize, ACL_REVISION_DS)) return false;
    bool any = false;
    for (DWORD i = 0; i < access->AceCount; ++i) {
        void* entry = nullptr;
        if (!::GetAce(access, i, &entry)) return false;
        const auto* header = static_cast<const ACE_HEADER*>(entry);
        if (header->AceFlags & INHERITED_ACE) continue;
        if (!::AddAce(list, ACL_REVISION_DS, MAXDWORD, entry, header->AceSize)) return false;
        any = true;
    }
    return any || isProtected;
}

bool ReadWholeFile(const std::string& path, std::string& text, std::size_t limit) {
    const std::wstring wide = WideFromUtf8(path);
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
    const std::wstring wide = WideFromUtf8(path);
    if (wide.empty()) return false;
    std::wstring temp;
    THandle file(CreateTemporary(wide, temp, GENERIC_WRITE | WRITE_DAC));
    if (!file.Valid()) return false;
    // The rename keeps the rules the new file was made with: those the old
    // file had of its own are set on it first.
    bool ok = KeepAccessRules(wide, file.Get()) && WriteAll(file.Get(), text) && ::FlushFileBuffers(file.Get());
    ok = file.Close() && ok;
    // The rename reaches the disk before the call returns; a folder in the
    // way, or a file another program holds without sharing, makes it fail.
    ok = ok && ::MoveFileExW(temp.c_str(), wide.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!ok) ::DeleteFileW(temp.c_str());
    return ok;
}

bool IsRegularFile(const std::string& path) {
    const std::wstring wide = WideFromUtf8(path);
    const DWORD attributes = wide.empty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributesW(wide.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE));
}

namespace {

// The file's identity: its volume and its index there.
bool SameFile(const std::wstring& a, const std::wstring& b) {
    BY_HANDLE_FILE_INFORMATION first{}, second{};
    const auto info = [](const std::wstring& name, BY_HANDLE_FILE_INFORMATION& out) {
        THandle file(::CreateFileW(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        return file.Valid() && ::GetFileInformationByHandle(file.Get(), &out);
    };
    return info(a, first) && info(b, second) && first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
           first.nFileIndexHigh == second.nFileIndexHigh && first.nFileIndexLow == second.nFileIndexLow;
}

}  // namespace

std::optional<std::string> ResolveLinks(const std::string& path) {
    const std::wstring wide = WideFromUtf8(path);
    if (wide.empty()) return std::nullopt;
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return path;
    // A link: the system follows the whole chain when it opens the file.
    THandle file(::CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file.Valid()) return std::nullopt;  // dangling, or a loop: the link stays as it is
    std::wstring target(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetFinalPathNameByHandleW(file.Get(), target.data(), static_cast<DWORD>(target.size()),
                                                    FILE_NAME_NORMALIZED);
        if (n == 0) return std::nullopt;
        if (n < target.size()) {
            target.resize(n);
            break;
        }
        target.resize(n + 1);
    }
    return Utf8FromWide(target);
}

TKeepResult KeepUnderName(const std::string& from, const std::string& to) {
    const std::wstring wideFrom = WideFromUtf8(from), wideTo = WideFromUtf8(to);
    if (wideFrom.empty() || wideTo.empty()) return TKeepResult::Failed;
    // A second name never replaces an existing one.
    if (::CreateHardLinkW(wideTo.c_str(), wideFrom.c_str(), nullptr)) return TKeepResult::Kept;
    DWORD error = ::GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
        if (::GetFileAttributesW(wideFrom.c_str()) == INVALID_FILE_ATTRIBUTES) return TKeepResult::Missing;
    }
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS)
        return SameFile(wideFrom, wideTo) ? TKeepResult::Kept : TKeepResult::Taken;
    if (error == ERROR_INVALID_FUNCTION || error == ERROR_NOT_SUPPORTED || error == ERROR_ACCESS_DENIED) {
        // No second names on this file system: move it, still replacing nothing.
        if (::MoveFileExW(wideFrom.c_str(), wideTo.c_str(), MOVEFILE_WRITE_THROUGH)) return TKeepResult::Kept;
        error = ::GetLastError();
        if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) return TKeepResult::Taken;
    }
    return TKeepResult::Failed;
}
