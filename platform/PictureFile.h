// Opening a picture the game reads at start-up. Only a regular file is
// opened, never a device, a pipe or a folder, and without waiting on one;
// what a name leads to is the system's business, so that lives in
// <system>/PictureFile.cpp.
#pragma once

#include <cstdint>

// Opens the file name (relative to the working folder) for reading, if it
// is a regular file of at most limit bytes: a descriptor of the C runtime
// (which a QFile can take over), its size in size; -1 otherwise.
int OpenPictureFile(const char* name, std::uint64_t limit, std::uint64_t& size);

// Closes a descriptor of OpenPictureFile that nobody took over.
void ClosePictureFile(int descriptor);
