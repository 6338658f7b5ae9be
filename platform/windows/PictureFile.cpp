#include "platform/PictureFile.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <string>

#include "platform/windows/WindowsHelpers.h"

int OpenPictureFile(const char* name, std::uint64_t limit, std::uint64_t& size) {
    const std::wstring path = WideFromUtf8(name);
    if (path.empty()) return -1;
    // Others may go on reading it, but not change or replace it while the
    // game reads it.
    const HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return -1;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool regular = ::GetFileType(handle) == FILE_TYPE_DISK && ::GetFileInformationByHandle(handle, &info) &&
                         (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    const std::uint64_t bytes = static_cast<std::uint64_t>(info.nFileSizeHigh) << 32 | info.nFileSizeLow;
    if (!regular || bytes > limit) {
        ::CloseHandle(handle);
        return -1;
    }
    // The C runtime's descriptor owns the handle from here on.
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        ::CloseHandle(handle);
        return -1;
    }
    size = bytes;
    return fd;
}

void ClosePictureFile(int descriptor) { ::_close(descriptor); }
