// The lock file on POSIX systems: only the player reads it, a removed one
// binds nobody, and links and other accounts' files are refused.
#include <fcntl.h>
#include <sys/file.h>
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

// Another account could have opened a lock file it may read and hold it.
TEST_F(FileLockTest, ALockFileOthersCanReadIsReplacedByAPrivateOne) {
    std::ofstream(Path("x.lock")) << "";
    fs::permissions(Path("x.lock"), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                        fs::perms::others_read);
    const int other = ::open(Path("x.lock").c_str(), O_RDONLY);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    TFileLock lock;
    EXPECT_EQ(lock.Take(Path("x.lock")), TFileLock::TResult::Taken);
    EXPECT_EQ(fs::status(Path("x.lock")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    ::close(other);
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
