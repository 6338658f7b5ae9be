// What a lock holder does alike on every system; taking and releasing the
// lock are in posix/FileLock.cpp and windows/FileLock.cpp.
#include "platform/FileLock.h"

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
