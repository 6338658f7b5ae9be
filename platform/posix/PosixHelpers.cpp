#include "platform/posix/PosixHelpers.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include <random>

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

int CreateTemporary(int folder, const std::string& path, std::string& temporary) {
    static std::random_device device;
    static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    const std::size_t slash = path.rfind('/');
    const std::size_t name = slash == std::string::npos ? 0 : slash + 1;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = path.substr(0, name) + "." + path.substr(name) + ".";
        for (int i = 0; i < 12; ++i) temporary += Letters[device() % (sizeof Letters - 1)];
        temporary += ".tmp";
        const int fd = ::openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}
