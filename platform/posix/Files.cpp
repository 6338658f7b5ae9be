#include "platform/Files.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/posix/PosixHelpers.h"

namespace {

// The file's access list (ACL) as the kernel keeps it; copied whole, it
// needs no library that understands it.
const char* const AccessList = "system.posix_acl_access";

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
}

// Gives the new file at fd what the old one at path let others do: its
// group, where the player may give it (else the group loses its access),
// its mode, and its access list.
bool KeepAccess(int fd, const std::string& path, const struct stat& old) {
    mode_t mode = (old.st_mode & 0777) | S_IRUSR | S_IWUSR;
    struct stat made {};
    const bool grouped = ::fstat(fd, &made) == 0 && (made.st_gid == old.st_gid || ::fchown(fd, -1, old.st_gid) == 0);
    if (!grouped) mode &= ~static_cast<mode_t>(S_IRWXG);
    if (::fchmod(fd, mode) != 0) return false;
    // The list names the old group's entry: it fits only where the group was kept.
    if (!grouped) return true;
    char list[4096];
    const ssize_t size = ::lgetxattr(path.c_str(), AccessList, list, sizeof list);
    if (size < 0) return errno == ENODATA || errno == ENOTSUP || errno == ERANGE;
    return ::fsetxattr(fd, AccessList, list, static_cast<std::size_t>(size), 0) == 0 || errno == ENOTSUP;
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::string& text, std::size_t limit) {
    // Without O_NONBLOCK a FIFO put where a file belongs would block the open
    // forever; anything but a regular file is refused below anyway.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    text.clear();
    char buffer[4096];
    while (ok) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        if (text.size() + static_cast<std::size_t>(n) > limit) ok = false;
        else text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return ok;
}

bool WriteFileAtomically(const std::string& path, const std::string& text) {
    // A file replaced keeps the permissions the player gave it (a table
    // shared with the group, a private saved game), as it would if it were
    // rewritten in place; but the owner always keeps reading and writing it,
    // since the game reads back what it writes.
    struct stat old {};
    const bool replacing = ::lstat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    std::string temp;
    const int fd = CreateTemporary(AT_FDCWD, path, temp);
    if (fd < 0) return false;
    const bool moded = !replacing || KeepAccess(fd, path, old);
    bool ok = moded && WriteAll(fd, text) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    // Make the rename itself durable; the data is already whole on disk.
    const int folder = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

std::optional<std::string> ResolveLinks(const std::string& path) {
    // As many links as the kernel itself follows in one path.
    constexpr int MaxLinks = 40;
    std::string current = path;
    for (int followed = 0; followed <= MaxLinks; ++followed) {
        struct stat info {};
        // Missing, or not reachable at all: the write itself goes there or fails.
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
        // Another account's link in a shared sticky folder is not followed,
        // as the kernel would not follow it for an open either.
        if (!MayFollowLinkAt(current)) return std::nullopt;
        std::string target(256, '\0');
        for (;;) {
            const ssize_t n = ::readlink(current.c_str(), target.data(), target.size());
            if (n <= 0) return std::nullopt;
            if (static_cast<std::size_t>(n) < target.size()) {
                target.resize(static_cast<std::size_t>(n));
                break;
            }
            if (target.size() >= (1u << 16)) return std::nullopt;
            target.resize(target.size() * 2);
        }
        // A relative link counts from the folder that holds it.
        const std::size_t slash = current.rfind('/');
        current = target[0] == '/' || slash == std::string::npos ? target : current.substr(0, slash + 1) + target;
    }
    return std::nullopt;
}

TKeepResult KeepUnderName(const std::string& from, const std::string& to) {
    // link() never replaces an existing name.
    if (::link(from.c_str(), to.c_str()) == 0) return TKeepResult::Kept;
    int error = errno;
    struct stat source {}, named {};
    if (error == EEXIST) {
        const bool same = ::lstat(from.c_str(), &source) == 0 && ::lstat(to.c_str(), &named) == 0 &&
                          source.st_dev == named.st_dev && source.st_ino == named.st_ino;
        return same ? TKeepResult::Kept : TKeepResult::Taken;
    }
    if (error == EPERM || error == EOPNOTSUPP || error == ENOSYS || error == EMLINK) {
        // No second name to be had here (or not for a file of another
        // account): move the file instead, still without replacing.
        if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return TKeepResult::Kept;
        error = errno;
        if (error == EINVAL || error == ENOSYS || error == EOPNOTSUPP) {
            // Nor that rename: look first; only a writer racing this one
            // could slip in between.
            if (::lstat(to.c_str(), &named) == 0) return TKeepResult::Taken;
            if (errno != ENOENT) return TKeepResult::Failed;
            if (::rename(from.c_str(), to.c_str()) == 0) return TKeepResult::Kept;
            error = errno;
        }
        if (error == EEXIST) return TKeepResult::Taken;
    }
    if (error == ENOENT && ::lstat(from.c_str(), &source) != 0 && errno == ENOENT) return TKeepResult::Missing;
    return TKeepResult::Failed;
}

bool IsRegularFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}
