// What a lock holder does alike on every system; taking and releasing the
// lock are in FileLockPosix.cpp and FileLockWindows.cpp.
#include "storage/FileLock.h"

TFileLock::~TFileLock() { Release(); }

TFileLock::TFileLock(TFileLock&& other) noexcept : handle_(other.handle_) { other.handle_ = -1; }

TFileLock& TFileLock::operator=(TFileLock&& other) noexcept {
    if (this != &other) {
        Release();
        handle_ = other.handle_;
        other.handle_ = -1;
    }
    return *this;
}
