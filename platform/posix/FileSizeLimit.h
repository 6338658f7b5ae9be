// A full disk, for the tests of failed writes; POSIX only.
#pragma once

#include <sys/resource.h>

#include <csignal>

// While it lives no file of this process may grow past a few bytes, as on a
// full disk. Unlike permission bits this also stops root, who runs CI.
class TFileSizeLimit {
public:
    TFileSizeLimit();
    ~TFileSizeLimit();
    TFileSizeLimit(const TFileSizeLimit&) = delete;
    TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

private:
    rlimit old_{};
    void (*oldHandler_)(int) = SIG_DFL;
};
