/*
 * Hands the platform opener's descriptor to a QFile, which closes it when done.
 */
#include "ui/PictureFile.h"

#include "platform/PictureFile.h"

bool OpenPictureFile(const char* name, std::uint64_t limit, QFile& file, std::uint64_t& size) {
    std::uint64_t bytes = 0;
    const int descriptor = OpenPictureFile(name, limit, bytes);
    if (descriptor < 0) return false;
    if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        // The QFile never took the descriptor, so it is closed here.
        ClosePictureFile(descriptor);
        return false;
    }
    size = bytes;
    return true;
}
