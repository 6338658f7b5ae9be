#include "platform/FileLock.h"

#include <windows.h>
#include <aclapi.h>

#include <algorithm>
#include <cstdint>
#include <thread>
#include <vector>

#include "platform/windows/LockFileOwner.h"
#include "platform/windows/WindowsHelpers.h"

namespace {

HANDLE AsHandle(long long handle) { return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(handle)); }

bool GrantsAll(ACCESS_MASK mask) { return (mask & GENERIC_ALL) || (mask & FILE_ALL_ACCESS) == FILE_ALL_ACCESS; }

// Whose the open file is, by its owner and access rules.
TLockOwner OwnerOf(HANDLE file) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (::GetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, nullptr,
                          nullptr, nullptr, nullptr, &descriptor) != ERROR_SUCCESS)
        return TLockOwner::Other;
    const std::vector<unsigned char> user = TokenInfo(::GetCurrentProcess(), TokenUser);
    const std::vector<unsigned char> makes = TokenInfo(::GetCurrentProcess(), TokenOwner);
    const TLockOwner owner =
        user.empty() || makes.empty()
            ? TLockOwner::Other
            : JudgeLockOwner(descriptor, reinterpret_cast<const TOKEN_USER*>(user.data())->User.Sid,
                             reinterpret_cast<const TOKEN_OWNER*>(makes.data())->Owner);
    ::LocalFree(descriptor);
    return owner;
}

// Gives a lock file that an elevated run made back to this account, with
// access for it alone. Where the system does not let it, the file is used
// as it is: only this account and administrators can open it anyway.
void TakeBack(const std::wstring& path) {
    // The held handle shares no deletion, so the name still leads to it.
    const HANDLE file = ::CreateFileW(path.c_str(), READ_CONTROL | WRITE_DAC | WRITE_OWNER,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    const std::vector<unsigned char> user = TokenInfo(::GetCurrentProcess(), TokenUser);
    TOwnerOnly ownerOnly(TOwnerOnly::TKind::Object);
    PACL access = nullptr;
    BOOL present = FALSE, defaulted = FALSE;
    if (!user.empty() && ownerOnly.Attributes() &&
        ::GetSecurityDescriptorDacl(ownerOnly.Attributes()->lpSecurityDescriptor, &present, &access, &defaulted) &&
        present && access)
        ::SetSecurityInfo(file, SE_FILE_OBJECT,
                          OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                          reinterpret_cast<const TOKEN_USER*>(user.data())->User.Sid, nullptr, access, nullptr);
    ::CloseHandle(file);
}

// Opens the player's own lock file: never through a link, never a folder or
// a device, and never one another account owns. A file it makes grants
// access to its owner alone. Nobody may delete or rename the file while it
// is open, so the locked file stays the one the name leads to.
HANDLE OpenOwnLockFile(const std::string& path, bool& elevated) {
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
    TLockOwner owner = TLockOwner::Other;
    if (::GetFileType(file) != FILE_TYPE_DISK || !::GetFileInformationByHandle(file, &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ||
        (owner = OwnerOf(file)) == TLockOwner::Other) {
        ::CloseHandle(file);
        ::SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    elevated = owner == TLockOwner::Elevated;
    return file;
}

}  // namespace

TLockOwner JudgeLockOwner(PSECURITY_DESCRIPTOR descriptor, PSID user, PSID madeBy) {
    PSID owner = nullptr;
    BOOL defaulted = FALSE;
    if (!::GetSecurityDescriptorOwner(descriptor, &owner, &defaulted) || owner == nullptr) return TLockOwner::Other;
    if (::EqualSid(owner, user) || ::EqualSid(owner, madeBy)) return TLockOwner::ThisAccount;
    if (!::IsWellKnownSid(owner, WinBuiltinAdministratorsSid)) return TLockOwner::Other;
    // Administrators own it: it is an elevated run's of this account only
    // if the account has full access and nobody but the account, the
    // administrators and the system is let in.
    PACL access = nullptr;
    BOOL present = FALSE;
    if (!::GetSecurityDescriptorDacl(descriptor, &present, &access, &defaulted) || !present || access == nullptr)
        return TLockOwner::Other;
    bool userHasAll = false;
    for (DWORD i = 0; i < access->AceCount; ++i) {
        void* entry = nullptr;
        if (!::GetAce(access, i, &entry)) return TLockOwner::Other;
        const auto* header = static_cast<const ACE_HEADER*>(entry);
        if (header->AceType == ACCESS_DENIED_ACE_TYPE) continue;
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE) return TLockOwner::Other;
        if (header->AceFlags & INHERIT_ONLY_ACE) continue;
        const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(entry);
        const PSID who = const_cast<DWORD*>(&allowed->SidStart);
        if (::EqualSid(who, user)) {
            userHasAll = userHasAll || GrantsAll(allowed->Mask);
        } else if (!::IsWellKnownSid(who, WinBuiltinAdministratorsSid) && !::IsWellKnownSid(who, WinLocalSystemSid)) {
            return TLockOwner::Other;
        }
    }
    return userHasAll ? TLockOwner::Elevated : TLockOwner::Other;
}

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
    // A holder removing its lock file keeps it unshared for a moment; one
    // that stays unshared is not a holder of this game's (which shares its
    // reading and writing) but something else squatting the name.
    const auto squatted = std::chrono::steady_clock::now() + std::max(wait, std::chrono::milliseconds(100));
    for (;;) {
        bool elevated = false;
        const HANDLE file = OpenOwnLockFile(path, elevated);
        if (file == INVALID_HANDLE_VALUE) {
            if (::GetLastError() != ERROR_SHARING_VIOLATION || std::chrono::steady_clock::now() >= squatted)
                return TResult::Refused;
        } else {
            OVERLAPPED whole{};
            // Locks belong to the handle, so two holders in one process
            // exclude each other as two processes do.
            if (::LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &whole)) {
                handle_ = static_cast<long long>(reinterpret_cast<std::intptr_t>(file));
                // Taken first, made private after: never from under a holder.
                if (elevated) TakeBack(WideFromUtf8(path));
                return TResult::Taken;
            }
            const DWORD error = ::GetLastError();
            ::CloseHandle(file);
            if (error != ERROR_LOCK_VIOLATION && error != ERROR_IO_PENDING) return TResult::Refused;
            if (std::chrono::steady_clock::now() >= deadline) return TResult::Busy;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}
