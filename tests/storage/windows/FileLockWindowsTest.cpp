// The lock file on Windows: nobody removes or replaces it while it is held,
// a squatter holding it unshared does not pass for a holder, and a file that
// an elevated run of the player made is the player's.
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/windows/LockFileOwner.h"
#include "platform/windows/WindowsHelpers.h"
#include "tests/storage/FileLockTest.h"
#include "tests/storage/windows/Descriptor.h"

namespace fs = std::filesystem;

TEST_F(FileLockTest, AHeldLockFileCannotBeRemovedOrReplaced) {
    TFileLock lock;
    ASSERT_EQ(lock.Take(Path("x.lock")), TFileLock::TResult::Taken);
    std::error_code error;
    EXPECT_FALSE(fs::remove(Path("x.lock"), error));
    std::ofstream(Path("other")) << "x";
    fs::rename(Path("other"), Path("x.lock"), error);
    EXPECT_TRUE(error);
    lock.Release();
    EXPECT_TRUE(fs::exists(Path("x.lock")));
    EXPECT_TRUE(fs::remove(Path("x.lock"), error)) << error.message();
}

// Something that holds the lock file open without sharing it is no holder of
// this game's (which shares its reading and writing): not ours, not busy.
TEST_F(FileLockTest, ALockFileHeldUnsharedIsRefusedNotBusy) {
    const HANDLE squatter = ::CreateFileW(folder_.wstring().append(L"\\x.lock").c_str(), GENERIC_READ, 0, nullptr,
                                          CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(squatter, INVALID_HANDLE_VALUE);
    TFileLock lock;
    EXPECT_EQ(lock.Take(Path("x.lock"), std::chrono::milliseconds(50)), TFileLock::TResult::Refused);
    EXPECT_FALSE(lock.Held());
    ::CloseHandle(squatter);
    EXPECT_EQ(lock.Take(Path("x.lock")), TFileLock::TResult::Taken);
}

namespace {

std::wstring SidText(PSID sid) {
    wchar_t* text = nullptr;
    if (!::ConvertSidToStringSidW(sid, &text)) return {};
    std::wstring result = text;
    ::LocalFree(text);
    return result;
}

}  // namespace

// Wine keeps no owner on its files, so the judgement is tested on
// descriptors made here: an elevated run of this account makes its files
// owned by the Administrators group with full access for the account.
TEST(LockOwnerTest, AnElevatedRunsFileIsThePlayersAnyOtherIsNot) {
    const std::vector<unsigned char> token = TokenInfo(::GetCurrentProcess(), TokenUser);
    ASSERT_FALSE(token.empty());
    const PSID user = reinterpret_cast<const TOKEN_USER*>(token.data())->User.Sid;
    const std::wstring me = SidText(user), other = L"S-1-5-21-1-2-3-1001";
    const struct {
        std::wstring descriptor;
        TLockOwner owner;
    } cases[] = {
        {L"O:" + me + L"D:P(A;;FA;;;" + me + L")", TLockOwner::ThisAccount},
        {L"O:" + me + L"D:P(A;;FA;;;WD)", TLockOwner::ThisAccount},  // its own: its rules are its business
        {L"O:BAD:P(A;;FA;;;" + me + L")", TLockOwner::Elevated},
        {L"O:BAD:P(A;;GA;;;" + me + L")", TLockOwner::Elevated},
        {L"O:BAD:AI(A;ID;FA;;;SY)(A;ID;FA;;;BA)(A;ID;FA;;;" + me + L")", TLockOwner::Elevated},
        {L"O:BAD:P(D;;FW;;;WD)(A;;FA;;;" + me + L")", TLockOwner::Elevated},
        {L"O:BAD:P(A;;FR;;;" + me + L")", TLockOwner::Other},                       // not full access
        {L"O:BAD:P(A;;FA;;;" + me + L")(A;;FR;;;WD)", TLockOwner::Other},          // others let in
        {L"O:BAD:P(A;;FA;;;" + me + L")(A;;FR;;;" + other + L")", TLockOwner::Other},
        {L"O:BAD:P(A;;FA;;;" + other + L")", TLockOwner::Other},                   // another account's
        {L"O:BA", TLockOwner::Other},                                               // no access rules
        {L"O:BAD:NO_ACCESS_CONTROL", TLockOwner::Other},                            // open to all
        {L"O:" + other + L"D:P(A;;FA;;;" + me + L")", TLockOwner::Other},
        {L"O:SYD:P(A;;FA;;;" + me + L")", TLockOwner::Other},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.descriptor.begin(), c.descriptor.end()));
        TDescriptor descriptor(c.descriptor);
        ASSERT_NE(descriptor.Value, nullptr);
        EXPECT_EQ(JudgeLockOwner(descriptor.Value, user, user), c.owner);
    }
    // The owner this account gives its files counts as the account.
    PSID administrators = nullptr;
    ASSERT_TRUE(::ConvertStringSidToSidW(L"BA", &administrators));
    TDescriptor madeHere(L"O:BAD:P(A;;FR;;;WD)");
    EXPECT_EQ(JudgeLockOwner(madeHere.Value, user, administrators), TLockOwner::ThisAccount);
    ::LocalFree(administrators);
}

// Where the system lets the test give a file to the Administrators group
// (an elevated test run on Windows), the whole way: taken, and given back.
TEST_F(FileLockTest, AnElevatedRunsLockFileIsTakenBack) {
    const std::vector<unsigned char> token = TokenInfo(::GetCurrentProcess(), TokenUser);
    ASSERT_FALSE(token.empty());
    const PSID user = reinterpret_cast<const TOKEN_USER*>(token.data())->User.Sid;
    TDescriptor elevated(L"O:BAD:P(A;;FA;;;" + SidText(user) + L")");
    SECURITY_ATTRIBUTES attributes{sizeof attributes, elevated.Value, FALSE};
    const std::wstring path = folder_.wstring() + L"\\x.lock";
    const HANDLE made = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, &attributes, CREATE_NEW, 0, nullptr);
    ASSERT_NE(made, INVALID_HANDLE_VALUE);
    ::CloseHandle(made);
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR read = nullptr;
    ASSERT_EQ(::GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr,
                                      nullptr, nullptr, &read),
              ERROR_SUCCESS);
    const bool madeElevated = ::IsWellKnownSid(owner, WinBuiltinAdministratorsSid);
    ::LocalFree(read);
    if (!madeElevated) GTEST_SKIP() << "the system keeps no Administrators owner that this test sets";

    TFileLock lock;
    ASSERT_EQ(lock.Take(Path("x.lock")), TFileLock::TResult::Taken);
    ASSERT_EQ(::GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr,
                                      nullptr, nullptr, &read),
              ERROR_SUCCESS);
    EXPECT_TRUE(::EqualSid(owner, user));
    ::LocalFree(read);
}

// The game's own copies pass the check that keeps a sandboxed process from
// answering for the game (a low-integrity token cannot be made under Wine);
// a process that is not there does not.
TEST(TrustedPeerTest, ThisProcessIsTrustedAMissingOneIsNot) {
    EXPECT_TRUE(IsTrustedPeer(::GetCurrentProcessId()));
    EXPECT_FALSE(IsTrustedPeer(0xfffffff0));
}
