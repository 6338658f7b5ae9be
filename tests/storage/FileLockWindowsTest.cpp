// The lock file on Windows: nobody removes or replaces it while it is held.
#include <filesystem>
#include <fstream>

#include "tests/storage/FileLockTest.h"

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
