// Opening a picture the game reads at start-up. Only a regular file is
// opened, never a device, a pipe or a folder, and without waiting on one;
// what a name leads to is the system's business, so that lives in
// <system>/PictureFile.cpp.
#pragma once

#include <QFile>
#include <cstdint>

// Opens the file name (relative to the working folder) for reading into
// file, if it is a regular file of at most limit bytes; its size in size.
bool OpenPictureFile(const char* name, std::uint64_t limit, QFile& file, std::uint64_t& size);
