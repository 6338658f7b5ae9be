/*
 * Implements TFolder on POSIX as an open folder descriptor plus the path it was opened by;
 * lookups, reads and writes then go through the *at calls relative to that descriptor, not through
 * the path. Open walks a whole path, and OpenInside goes one name below a folder already opened.
 * Replace and Add both write the data to a hidden temporary beside the name, synced to disk, and
 * only then rename it into place: Replace overwrites what is there, Add keeps it.
 */
#include "platform/Folder.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "platform/posix/PosixHelpers.h"

namespace {

std::string Reason(int error) { return std::strerror(error); }

int Handle(long long handle) { return static_cast<int>(handle); }

// The modification time becomes nanoseconds since the epoch: tv_sec 2 and tv_nsec 5 give
// 2000000005. Whatever is not a plain file, folder or link is Other.
TFolder::TEntry EntryOf(const struct stat& info) {
    TFolder::TEntry entry;
    entry.kind = S_ISREG(info.st_mode)   ? TFolder::TKind::File
                 : S_ISDIR(info.st_mode) ? TFolder::TKind::Folder
                 : S_ISLNK(info.st_mode) ? TFolder::TKind::Link
                                         : TFolder::TKind::Other;
    entry.size = info.st_size;
    entry.modified = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    return entry;
}

}  // namespace

TFolder::~TFolder() {
    if (handle_ >= 0) ::close(Handle(handle_));
}

// The moved-from folder is left with handle -1, so its destructor closes nothing and the
// descriptor has a single owner.
TFolder::TFolder(TFolder&& other) noexcept : handle_(other.handle_), path_(std::move(other.path_)) {
    other.handle_ = -1;
}

TFolder& TFolder::operator=(TFolder&& other) noexcept {
    if (this != &other) {
        if (handle_ >= 0) ::close(Handle(handle_));
        handle_ = other.handle_;
        path_ = std::move(other.path_);
        other.handle_ = -1;
    }
    return *this;
}

// Each part of the path is checked from the first one down. With make, each missing part is made
// with mode 0700 as it is reached. The first mkdir failure other than EEXIST is kept in refused,
// and later parts are not made. If the final open then finds nothing, the error says why the
// folder could not be made, not just that it is missing.
bool TFolder::Open(const std::filesystem::path& path, bool make, std::string& error) {
    int refused = 0;  // why a missing folder could not be made
    // The player's links on the way are followed; another account's link in
    // a shared sticky folder (the temporary folder) is not: it could lead
    // the game's files anywhere.
    std::filesystem::path walked;
    for (const auto& part : path) {
        walked /= part;
        struct stat info {};
        if (::lstat(walked.c_str(), &info) == 0 && S_ISLNK(info.st_mode) && !MayFollowLinkAt(walked.string())) {
            error = "a link of another account in a shared folder is not followed: " + walked.string();
            return false;
        }
        if (make && refused == 0 && ::mkdir(walked.c_str(), 0700) != 0 && errno != EEXIST) refused = errno;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        error = Reason(errno == ENOENT && refused != 0 ? refused : errno);
        return false;
    }
    *this = TFolder();
    handle_ = fd;
    path_ = path;
    return true;
}

bool TFolder::OpenInside(const TFolder& parent, const std::string& name, std::string& error) {
    // Mode 0777 leaves the umask to narrow it. O_NOFOLLOW refuses a link in the folder's place,
    // which fails as ENOTDIR or ELOOP and is reported as not a folder.
    if (::mkdirat(Handle(parent.handle_), name.c_str(), 0777) != 0 && errno != EEXIST) {
        error = Reason(errno);
        return false;
    }
    const int fd = ::openat(Handle(parent.handle_), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        error = errno == ENOTDIR || errno == ELOOP ? "not a folder" : Reason(errno);
        return false;
    }
    *this = TFolder();
    handle_ = fd;
    path_ = parent.path_ / name;
    return true;
}

// A name that cannot be looked at gives a default TEntry. With TLinks::Keep a link is reported as
// Link, not as what it leads to.
TFolder::TEntry TFolder::Look(const std::string& name, TLinks links) const {
    struct stat info {};
    if (::fstatat(Handle(handle_), name.c_str(), &info, links == TLinks::Keep ? AT_SYMLINK_NOFOLLOW : 0) != 0)
        return {};
    return EntryOf(info);
}

// Reads through a fresh descriptor for "." because fdopendir takes over the descriptor it is given
// and closedir closes it, so handle_ stays open. Only plain files are kept, with links followed.
// The names are sorted so their order does not depend on the file system.
std::vector<std::string> TFolder::Files() const {
    std::vector<std::string> names;
    const int fd = ::openat(Handle(handle_), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return names;
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
        ::close(fd);
        return names;
    }
    while (const dirent* item = ::readdir(dir)) {
        const std::string name = item->d_name;
        if (Look(name, TLinks::Follow).kind == TKind::File) names.push_back(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

// O_NONBLOCK stops a FIFO in the file's place from blocking the open, and the fstat check then
// refuses it. Reading fails with "too large" as soon as the data would pass limit: a limit of 10
// on an 11-byte file fails.
bool TFolder::Read(const std::string& name, std::string& data, std::size_t limit, TLinks links,
                   std::string& error) const {
    const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | (links == TLinks::Keep ? O_NOFOLLOW : 0);
    const int fd = ::openat(Handle(handle_), name.c_str(), flags);
    if (fd < 0) {
        error = Reason(errno);
        return false;
    }
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (!ok) error = "not a plain file";
    data.clear();
    char buffer[65536];
    while (ok) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = Reason(errno);
            ok = false;
        }
        if (n <= 0) break;
        if (data.size() + static_cast<std::size_t>(n) > limit) {
            error = "too large";
            ok = false;
        } else {
            data.append(buffer, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    return ok;
}

namespace {

// Writes a temporary file beside name; its name, or empty with the reason.
std::string WriteTemporary(int folder, const std::string& name, const std::string& data,
                           std::optional<std::int64_t> modified, std::string& error) {
    std::string temporary;
    const int fd = CreateTemporary(folder, name, temporary);
    if (fd < 0) {
        error = Reason(errno);
        return {};
    }
    bool ok = WriteAll(fd, data);
    // modified is nanoseconds since the epoch, split for futimens: 1500000000 becomes 1 second and
    // 500000000 nanoseconds. UTIME_OMIT leaves the access time as it is.
    if (ok && modified) {
        const struct timespec times[2] = {{0, UTIME_OMIT},
                                          {static_cast<time_t>(*modified / 1000000000), static_cast<long>(*modified % 1000000000)}};
        ok = ::futimens(fd, times) == 0;
    }
    // Whole on the disk before the name leads to it: a crash must never leave
    // an empty picture that looks like one the player made.
    ok = ok && ::fsync(fd) == 0;
    // errno still holds the failure of the step that cleared ok, because every later step was
    // skipped.
    if (!ok) error = Reason(errno);
    if (::close(fd) != 0 && ok) {
        error = Reason(errno);
        ok = false;
    }
    // The half-written temporary is removed, and the empty name tells the caller to stop.
    if (!ok) {
        ::unlinkat(folder, temporary.c_str(), 0);
        return {};
    }
    return temporary;
}

}  // namespace

bool TFolder::Replace(const std::string& name, const std::string& data, std::optional<std::int64_t> modified,
                      std::string& error) const {
    const std::string temporary = WriteTemporary(Handle(handle_), name, data, modified, error);
    if (temporary.empty()) return false;
    // rename replaces the entry itself: a link there is replaced, not followed.
    if (::renameat(Handle(handle_), temporary.c_str(), Handle(handle_), name.c_str()) != 0) {
        error = Reason(errno);
        ::unlinkat(Handle(handle_), temporary.c_str(), 0);
        return false;
    }
    return true;
}

bool TFolder::Add(const std::string& name, const std::string& data, std::string& error) const {
    const std::string temporary = WriteTemporary(Handle(handle_), name, data, {}, error);
    if (temporary.empty()) return false;
    const bool renamed =
        ::renameat2(Handle(handle_), temporary.c_str(), Handle(handle_), name.c_str(), RENAME_NOREPLACE) == 0;
    bool ok = renamed;
    // RENAME_NOREPLACE fails with EEXIST where name already exists; the hard link that replaces it
    // keeps the same rule.
    if (!ok && (errno == EINVAL || errno == ENOSYS)) {
        // A file system without that kind of rename: a hard link never replaces either.
        ok = ::linkat(Handle(handle_), temporary.c_str(), Handle(handle_), name.c_str(), 0) == 0;
    }
    if (!ok && errno == EEXIST) ok = true;  // someone was quicker: theirs stays
    if (!ok) error = Reason(errno);
    // After a hard link the temporary is a second name for the same file, and only name should
    // keep it. After a rename there is nothing left to remove.
    if (!renamed) ::unlinkat(Handle(handle_), temporary.c_str(), 0);
    return ok;
}

// mkdtemp replaces the six X with random characters and makes the folder with mode 0700, so the
// path returned is a new folder this account alone may enter.
std::optional<std::filesystem::path> MakeTemporaryFolder(const std::filesystem::path& base, std::string& error) {
    std::string pattern = (base / "tollyra.XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        error = Reason(errno);
        return std::nullopt;
    }
    return std::filesystem::path(pattern);
}
