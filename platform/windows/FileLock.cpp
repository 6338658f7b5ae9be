#include "platform/FileLock.h"

#include <windows.h>
#include <aclapi.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "platform/windows/WindowsHelpers.h"

namespace {

HANDLE AsHandle(long long handle) { return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(handle)); }

// The file's owner is this account, or the owner this account gives the
// files it makes (an elevated administrator's files belong to the group).
bool OwnedByThisAccount(HANDLE file) {
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (::GetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                          &descriptor) != ERROR_SUCCESS)
        return false;
    const std::vector<unsigned char> user = TokenInfo(::GetCurrentProcess(), TokenUser);
    const std::vector<unsigned char> makes = TokenInfo(::GetCurrentProcess(), TokenOwner);
    const bool own =
        owner && ((!user.empty() && ::EqualSid(owner, reinterpret_cast<const TOKEN_USER*>(user.data())->User.Sid)) ||
                  (!makes.empty() && ::EqualSid(owner, reinterpret_cast<const TOKEN_OWNER*>(makes.data())->Owner)));
    ::LocalFree(descriptor);
    return own;
}

// Opens the player's own lock file: never through a link, never a folder or
// a device, and never one another account owns. A file it makes grants
// access to its owner alone. Nobody may delete or rename the file while it
// is open, so the locked file stays the one the name leads to.
HANDLE OpenOwnLockFile(const std::string& path) {
    const std::wstring wide = WideFromUtf8(path);
    if (wide.empty()) {
        ::SetLastError(ERROR_INVALID_NAME);
        return INVALID_HANDLE_VALUE;
    }
    TOwnerOnly ownerOnly(TOwnerOnly::TKind::Object);
    const HANDLE file = ::CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      ownerOnly.Attributes(), OPEN_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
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
    const std::wstring wide = WideFromUtf8(path);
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
