/*
 * Low-level helpers for the POSIX file code: writing a buffer whole, making and later sweeping
 * hidden temporary files, narrowing a file's mode, and deciding whether a link may be followed.
 * CreateTemporary and RemoveLeftoverTemporaries share one naming scheme, ".<name>.<12
 * letters>.tmp", so the sweep only touches names that scheme can make.
 */
#include "platform/posix/PosixHelpers.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <random>

// A short write carries on from where it stopped, and EINTR is retried. A write of 0 bytes is
// turned into EIO, so a false result always leaves a reason in errno.
bool WriteAll(int fd, std::string_view data) {
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

namespace {

constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t RandomLetters = 12;
constexpr std::string_view TemporaryEnd = ".tmp";

// For ".a.k3j9x0q2mzp1.tmp" the tail is 17 characters. The name needs at least 19, that is a
// leading dot and one name character before the tail. The 12 characters after the tail's dot must
// all come from Letters.
bool IsTemporaryName(std::string_view name) {
    const std::size_t tail = 1 + RandomLetters + TemporaryEnd.size();  // ".<letters>.tmp"
    if (name.size() < 2 + tail || name[0] != '.' || !name.ends_with(TemporaryEnd)) return false;
    const std::string_view random = name.substr(name.size() - tail);
    return random[0] == '.' &&
           random.substr(1, RandomLetters).find_first_not_of(Letters) == std::string_view::npos;
}

}  // namespace

void RemoveLeftoverTemporaries(int folder) {
    const int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
        ::close(fd);
        return;
    }
    // Only this account's plain files left untouched for a minute are removed, so a temporary that
    // another process is still writing stays.
    const time_t quiet = ::time(nullptr) - 60;
    while (const dirent* item = ::readdir(dir)) {
        if (!IsTemporaryName(item->d_name)) continue;
        struct stat info {};
        if (::fstatat(fd, item->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode) &&
            info.st_uid == ::geteuid() && info.st_mtime < quiet)
            ::unlinkat(fd, item->d_name, 0);
    }
    ::closedir(dir);
}

// The temporary goes in the same folder as the file, so the later rename stays within one file
// system. O_EXCL makes a clash fail with EEXIST, which only draws new letters from the 36 in
// Letters. Any other failure, or 100 clashes, returns -1 with errno set.
int CreateTemporary(int folder, const std::string& path, std::string& temporary) {
    static std::random_device device;
    const std::size_t slash = path.rfind('/');
    const std::size_t name = slash == std::string::npos ? 0 : slash + 1;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = path.substr(0, name) + "." + path.substr(name) + ".";
        for (std::size_t i = 0; i < RandomLetters; ++i) temporary += Letters[device() % (sizeof Letters - 1)];
        temporary += TemporaryEnd;
        const int fd = ::openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

bool MakePrivate(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) return false;
    if ((info.st_mode & 077) == 0) return true;
    // A mode that does not stick may still report success: look again.
    return ::fchmod(fd, info.st_mode & 0700) == 0 && ::fstat(fd, &info) == 0 && (info.st_mode & 077) == 0;
}

// In a sticky folder that everyone may write, a link is followed only if it belongs to the
// follower or to the folder's owner; in other folders any link is followed.
bool MayFollowLink(const struct stat& link, const struct stat& folder, uid_t follower) {
    const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
    return !shared || link.st_uid == follower || link.st_uid == folder.st_uid;
}

// The folder is the part before the last slash: "/x" gives "/", and "x" gives ".". The folder is
// looked up with stat, so links on its own path are followed.
bool MayFollowLinkAt(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string folderPath = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
    struct stat link {}, folder {};
    return ::lstat(path.c_str(), &link) == 0 && ::stat(folderPath.c_str(), &folder) == 0 &&
           MayFollowLink(link, folder, ::geteuid());
}
