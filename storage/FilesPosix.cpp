/*
 * Reads whole files, replaces them crash-safely and renames them on POSIX. WriteFileAtomically
 * writes a mkostemp file beside the target, syncs it, renames it over the path, then syncs the
 * folder FolderOf names so that the new name persists too; WriteAll loops over short writes.
 */
#include "storage/Files.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

bool WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        // A write interrupted by a signal is retried; a zero-byte write counts as failure so the
        // loop cannot spin.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    // "saves/a.tbl" gives "saves", "/a.tbl" gives "/" because slash 0 keeps the root, and "a.tbl"
    // gives ".".
    return slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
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
        // Going past limit stops the loop and fails; text then holds a partial read, so callers
        // must ignore it on false.
        if (text.size() + static_cast<std::size_t>(n) > limit) ok = false;
        else text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return ok;
}

bool WriteFileAtomically(const std::string& path, const std::string& text) {
    std::string temp = path + ".XXXXXX";
    // mkostemp replaces the six X's in place and creates the file exclusively, so temp then names
    // the file made.
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return false;
    // The file is made with owner-only permissions, so 0644 gives the replacement an ordinary
    // mode; fsync before rename means the name never points at unwritten data.
    bool ok = ::fchmod(fd, 0644) == 0 && WriteAll(fd, text) && ::fsync(fd) == 0;
    // close runs even after a failure so the descriptor is not leaked, and its own error also
    // fails the write.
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

bool IsRegularFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool MoveAside(const std::string& from, const std::string& to) {
    // errno is read only when rename failed, since || short-circuits.
    return ::rename(from.c_str(), to.c_str()) == 0 || errno == ENOENT;
}
