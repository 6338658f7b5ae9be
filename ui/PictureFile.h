// Opening a picture the game reads at start-up into a QFile; which files
// are opened, and how, is platform/PictureFile.h's.
#pragma once

#include <QFile>
#include <cstdint>

// Opens the file name (relative to the working folder) for reading into
// file, if it is a regular file of at most limit bytes; its size in size.
bool OpenPictureFile(const char* name, std::uint64_t limit, QFile& file, std::uint64_t& size);
