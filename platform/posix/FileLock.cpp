#include "platform/FileLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>

#include "platform/posix/PosixHelpers.h"

namespace {

// Opens the player's own lock file: never through a link, never a FIFO, and
// never one another account owns (its owner could hold or remove it). A lock
// file others may read (a "chmod -R" of the folder, modes restored from a
// backup) is still used: another process may hold it, so removing it would
// let two holders in. Its mode is mended once it is held.
int OpenOwnLockFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The locked file must still be the one the name leads to: a holder may have
// removed it in between, and a lock on an unlinked file guards nothing.
bool StillNamed(int fd, const std::string& path) {
    struct stat held {}, named {};
    return ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}

}  // namespace

void TFileLock::Release() {
    if (handle_ >= 0) ::close(static_cast<int>(handle_));  // closing lets go of the lock
    handle_ = -1;
}

void TFileLock::ReleaseAndRemove(const std::string& path) {
    // Removed while still held: nobody can have locked the file in between.
    if (Held()) ::unlink(path.c_str());
    Release();
}

TFileLock::TResult TFileLock::Take(const std::string& path, std::chrono::milliseconds wait) {
    Release();
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        const int fd = OpenOwnLockFile(path);
        if (fd < 0) return TResult::Refused;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            if (StillNamed(fd, path)) {
                // Where the file system keeps no modes (vfat, exFAT, a CIFS
                // share) this does not stick; nobody can have opened the file
                // through its modes there either, so it is used as it is.
                MakePrivate(fd);
                handle_ = fd;
                return TResult::Taken;
            }
            ::close(fd);  // taken on a file that is gone: open the new one
        } else {
            const int error = errno;
            ::close(fd);
            if (error != EWOULDBLOCK && error != EINTR) return TResult::Refused;
        }
        if (std::chrono::steady_clock::now() >= deadline) return TResult::Busy;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}
