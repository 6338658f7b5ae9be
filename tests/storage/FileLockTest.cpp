// The lock file shared by the one-game-per-folder claim and the leader
// table's writers: holders exclude each other, and only the player's own
// plain file is ever locked.
#include "tests/storage/FileLockTest.h"

#include <chrono>
#include <filesystem>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST_F(FileLockTest, HoldersExcludeEachOtherUntilReleased) {
    TFileLock first, second;
    ASSERT_EQ(first.Take(Path("x.lock")), TFileLock::TResult::Taken);
    EXPECT_EQ(second.Take(Path("x.lock"), 20ms), TFileLock::TResult::Busy);
    EXPECT_FALSE(second.Held());

    TFileLock moved = std::move(first);
    EXPECT_EQ(second.Take(Path("x.lock")), TFileLock::TResult::Busy);
    moved.Release();
    EXPECT_EQ(second.Take(Path("x.lock")), TFileLock::TResult::Taken);
}

TEST_F(FileLockTest, RefusesAFolderAndAMissingFolder) {
    fs::create_directory(Path("dir.lock"));
    TFileLock lock;
    EXPECT_EQ(lock.Take(Path("dir.lock")), TFileLock::TResult::Refused);
    EXPECT_EQ(lock.Take(Path("missing/x.lock")), TFileLock::TResult::Refused);
    EXPECT_FALSE(lock.Held());
}

TEST_F(FileLockTest, TakesALockInAFolderNamedInCyrillic) {
    const std::string folder = Utf8(folder_) + "/\xd0\x98\xd0\xb3\xd1\x80\xd0\xb0";  // "Игра"
    fs::create_directory(FromUtf8(folder));
    TFileLock first, second;
    ASSERT_EQ(first.Take(folder + "/x.lock"), TFileLock::TResult::Taken);
    EXPECT_EQ(second.Take(folder + "/x.lock"), TFileLock::TResult::Busy);
    EXPECT_TRUE(fs::is_regular_file(FromUtf8(folder + "/x.lock")));
}
