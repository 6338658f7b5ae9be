// The lock file shared by the one-game-per-folder claim and the leader
// table's writers: holders exclude each other, and only the player's own
// plain file is ever locked.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "storage/FileLock.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class FileLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/tollyra-lock-XXXXXX";
        ASSERT_NE(::mkdtemp(name), nullptr);
        folder_ = name;
    }
    void TearDown() override { fs::remove_all(folder_); }
    std::string Path(const char* name) const { return (folder_ / name).string(); }

    fs::path folder_;
};

TEST_F(FileLockTest, HoldersExcludeEachOtherUntilReleased) {
    TFileLock first, second;
    ASSERT_EQ(first.Take(Path("x.lock")), TFileLock::TResult::Taken);
    EXPECT_EQ(second.Take(Path("x.lock"), 20ms), TFileLock::TResult::Busy);
    EXPECT_FALSE(second.Held());

    TFileLock moved = std::move(first);
    EXPECT_EQ(second.Take(Path("x.lock")), TFileLock::TResult::Busy);
    moved.Release();
    EXPECT_EQ(second.Take(Path("x.lock")), TFileLock::TResult::Taken);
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

TEST_F(FileLockTest, RefusesALinkAFolderAndAnotherAccountsFile) {
    std::ofstream(Path("target")) << "x";
    fs::create_symlink(Path("target"), Path("link.lock"));
    fs::create_directory(Path("dir.lock"));
    TFileLock lock;
    EXPECT_EQ(lock.Take(Path("link.lock")), TFileLock::TResult::Refused);
    EXPECT_EQ(lock.Take(Path("dir.lock")), TFileLock::TResult::Refused);
    EXPECT_EQ(lock.Take(Path("missing/x.lock")), TFileLock::TResult::Refused);
    if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another account needs root";
    std::ofstream(Path("foreign.lock")) << "";
    ASSERT_EQ(::chown(Path("foreign.lock").c_str(), 65534, 65534), 0);
    EXPECT_EQ(lock.Take(Path("foreign.lock")), TFileLock::TResult::Refused);
}
