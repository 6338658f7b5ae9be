#include "platform/FileLock.h"

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "platform/windows/WidePath.h"

namespace {

HANDLE AsHandle(long long handle) { return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(handle)); }

// The token's information of one class, or nothing.
std::vector<unsigned char> TokenInfo(TOKEN_INFORMATION_CLASS kind) {
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
    DWORD size = 0;
    ::GetTokenInformation(token, kind, nullptr, 0, &size);
    std::vector<unsigned char> info(size);
    if (size == 0 || !::GetTokenInformation(token, kind, info.data(), size, &size)) info.clear();
    ::CloseHandle(token);
    return info;
}

// The file's owner is this account, or the owner this account gives the
// files it makes (an elevated administrator's files belong to the group).
bool OwnedByThisAccount(HANDLE file) {
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (::GetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                          &descriptor) != ERROR_SUCCESS)
        return false;
    const std::vector<unsigned char> user = TokenInfo(TokenUser);
    const std::vector<unsigned char> makes = TokenInfo(TokenOwner);
    const bool own =
        owner && ((!user.empty() && ::EqualSid(owner, reinterpret_cast<const TOKEN_USER*>(user.data())->User.Sid)) ||
                  (!makes.empty() && ::EqualSid(owner, reinterpret_cast<const TOKEN_OWNER*>(makes.data())->Owner)));
    ::LocalFree(descriptor);
    return own;
}

// Full access for this account alone, for a lock file it makes.
std::wstring OwnerOnlyDescriptor() {
    const std::vector<unsigned char> user = TokenInfo(TokenUser);
    wchar_t* sid = nullptr;
    if (user.empty() || !::ConvertSidToStringSidW(reinterpret_cast<const TOKEN_USER*>(user.data())->User.Sid, &sid))
        return {};
    const std::wstring descriptor = L"D:P(A;;FA;;;" + std::wstring(sid) + L")";
    ::LocalFree(sid);
    return descriptor;
}

// Opens the player's own lock file: never through a link, never a folder or
// a device, and never one another account owns. A file it makes grants
// access to its owner alone. Nobody may delete or rename the file while it
// is open, so the locked file stays the one the name leads to.
HANDLE OpenOwnLockFile(const std::string& path) {
    const std::wstring wide = WidePath(path);
    if (wide.empty()) {
        ::SetLastError(ERROR_INVALID_NAME);
        return INVALID_HANDLE_VALUE;
    }
    SECURITY_ATTRIBUTES security{sizeof security, nullptr, FALSE};
    PSECURITY_DESCRIPTOR ownerOnly = nullptr;
    const std::wstring descriptor = OwnerOnlyDescriptor();
    if (!descriptor.empty() &&
        ::ConvertStringSecurityDescriptorToSecurityDescriptorW(descriptor.c_str(), SDDL_REVISION_1, &ownerOnly, nullptr))
        security.lpSecurityDescriptor = ownerOnly;
    const HANDLE file = ::CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      &security, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT,
                                      nullptr);
    if (ownerOnly) ::LocalFree(ownerOnly);
    if (file == INVALID_HANDLE_VALUE) return file;
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileType(file) != FILE_TYPE_DISK || !::GetFileInformationByHandle(file, &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ||
        !OwnedByThisAccount(file)) {
        ::CloseHandle(file);
        ::SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    return file;
}

}  // namespace

void TFileLock::Release() {
    if (handle_ >= 0) ::CloseHandle(AsHandle(handle_));  // closing lets go of the lock
    handle_ = -1;
}

void TFileLock::ReleaseAndRemove(const std::string& path) {
    if (!Held()) return;
    Release();
    // A lock file is opened without sharing its deletion, so this fails,
    // harmlessly, while any other holder has it open.
    const std::wstring wide = WidePath(path);
    if (!wide.empty()) ::DeleteFileW(wide.c_str());
}

TFileLock::TResult TFileLock::Take(const std::string& path, std::chrono::milliseconds wait) {
    Release();
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        const HANDLE file = OpenOwnLockFile(path);
        // A holder elsewhere that opened the file without sharing it shows
        // as a sharing violation: busy, not refused.
        if (file == INVALID_HANDLE_VALUE && ::GetLastError() != ERROR_SHARING_VIOLATION) return TResult::Refused;
        if (file != INVALID_HANDLE_VALUE) {
            OVERLAPPED whole{};
            // Locks belong to the handle, so two holders in one process
            // exclude each other as two processes do.
            if (::LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &whole)) {
                handle_ = static_cast<long long>(reinterpret_cast<std::intptr_t>(file));
                return TResult::Taken;
            }
            const DWORD error = ::GetLastError();
            ::CloseHandle(file);
            if (error != ERROR_LOCK_VIOLATION && error != ERROR_IO_PENDING) return TResult::Refused;
        }
        if (std::chrono::steady_clock::now() >= deadline) return TResult::Busy;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}
