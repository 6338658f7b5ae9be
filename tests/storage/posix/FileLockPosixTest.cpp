// The lock file on POSIX systems: only the player reads it, a removed one
// binds nobody, and links and other accounts' files are refused.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <cstdlib>
#include <fstream>

#include "platform/posix/PosixHelpers.h"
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

// A lock file whose mode was changed under its holder (a "chmod -R", a
// backup restoring modes) is never taken away from that holder; the next
// one to take it makes it private again.
TEST_F(FileLockTest, ALockFileOthersCanReadStaysWithItsHolder) {
    TFileLock holder;
    ASSERT_EQ(holder.Take(Path("x.lock")), TFileLock::TResult::Taken);
    fs::permissions(Path("x.lock"), fs::perms::group_read | fs::perms::others_read, std::filesystem::perm_options::add);
    struct stat held {}, after {};
    ASSERT_EQ(::stat(Path("x.lock").c_str(), &held), 0);
    TFileLock second;
    EXPECT_EQ(second.Take(Path("x.lock"), std::chrono::milliseconds(50)), TFileLock::TResult::Busy);
    ASSERT_EQ(::stat(Path("x.lock").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, held.st_ino);
    holder.Release();
    EXPECT_EQ(second.Take(Path("x.lock")), TFileLock::TResult::Taken);
    EXPECT_EQ(fs::status(Path("x.lock")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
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

// A folder of a file system that keeps no modes, as vfat, exFAT, NTFS or a
// CIFS share: every file shows group and other bits and chmod does not
// stick. A FUSE mount of bindfs, where one can be had.
class ModelessFolder {
public:
    explicit ModelessFolder(const fs::path& base) : source_(base / "source"), mount_(base / "modeless") {
        fs::create_directory(source_);
        fs::create_directory(mount_);
        if (!fs::exists("/dev/fuse")) {
            why_ = "no /dev/fuse";
            return;
        }
        const std::string command = "bindfs --perms=go+r --chmod-ignore '" + source_.string() + "' '" +
                                    mount_.string() + "' 2>/dev/null";
        mounted_ = std::system(command.c_str()) == 0;
        if (!mounted_) why_ = "bindfs (package bindfs) cannot mount here";
    }
    ~ModelessFolder() {
        if (mounted_) (void)std::system(("fusermount -u '" + mount_.string() + "'").c_str());
    }
    bool Mounted() const { return mounted_; }
    const std::string& Why() const { return why_; }
    std::string Path(const char* name) const { return (mount_ / name).string(); }

private:
    fs::path source_, mount_;
    bool mounted_ = false;
    std::string why_;
};

TEST_F(FileLockTest, MakingPrivateIsJudgedByWhatSticks) {
    const int fd = ::open(Path("plain").c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(MakePrivate(fd));
    EXPECT_EQ(fs::status(Path("plain")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    ::close(fd);

    ModelessFolder modeless(folder_);
    if (!modeless.Mounted()) GTEST_SKIP() << "no file system without modes: " << modeless.Why();
    const int shown = ::open(modeless.Path("plain").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(shown, 0);
    EXPECT_FALSE(MakePrivate(shown));
    ::close(shown);
}

// There the lock file can never be made private: it is used as it is, and
// a wait for it ends on time. Taken in a child that an alarm ends, so a
// take that never returns fails the test instead of hanging it.
TEST_F(FileLockTest, ALockFileOnADiskWithoutModesIsUsedAsItIs) {
    ModelessFolder modeless(folder_);
    if (!modeless.Mounted()) GTEST_SKIP() << "no file system without modes: " << modeless.Why();
    const std::string path = modeless.Path("x.lock");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::alarm(20);
        TFileLock first, second;
        const bool taken = first.Take(path) == TFileLock::TResult::Taken;
        const bool busy = second.Take(path, std::chrono::milliseconds(50)) == TFileLock::TResult::Busy;
        first.Release();
        const bool again = second.Take(path) == TFileLock::TResult::Taken;
        ::_exit(taken && busy && again ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status)) << "the lock was still being taken after 20 s";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "taken, then busy, then taken again: not so";
}
