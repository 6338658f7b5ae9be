// The lock file on POSIX systems: only the player reads it, a removed one
// binds nobody, and links and other accounts' files are refused.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests/storage/FileLockTest.h"

namespace fs = std::filesystem;

TEST_F(FileLockTest, ALockFileItMakesIsThePlayersAlone) {
    TFileLock lock;
    ASSERT_EQ(lock.Take(Path("x.lock")), TFileLock::TResult::Taken);
    EXPECT_EQ(fs::status(Path("x.lock")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(FileLockTest, ARemovedLockFileIsNotHeldAgainstANewOne) {
    TFileLock first, second;
    ASSERT_EQ(first.Take(Path("x.lock")), TFileLock::TResult::Taken);
    fs::remove(Path("x.lock"));
    EXPECT_EQ(second.Take(Path("x.lock")), TFileLock::TResult::Taken);
}

TEST_F(FileLockTest, RefusesALinkAndAnotherAccountsFile) {
    std::ofstream(Path("target")) << "x";
    fs::create_symlink(Path("target"), Path("link.lock"));
    TFileLock lock;
    EXPECT_EQ(lock.Take(Path("link.lock")), TFileLock::TResult::Refused);
    if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another account needs root";
    std::ofstream(Path("foreign.lock")) << "";
    ASSERT_EQ(::chown(Path("foreign.lock").c_str(), 65534, 65534), 0);
    EXPECT_EQ(lock.Take(Path("foreign.lock")), TFileLock::TResult::Refused);
}
