// Whole-file reads and writes for the files the player cares about. Paths
// are UTF-8.
#pragma once

#include <cstddef>
#include <string>

// Reads at most limit bytes; false when the file cannot be read or is longer.
bool ReadWholeFile(const std::string& path, std::string& text, std::size_t limit);

// Writes to a temporary file in the same folder and renames it over path
// only once it was written whole, so a failure never loses the old file.
bool WriteFileAtomically(const std::string& path, const std::string& text);

// True when path names a plain file (not a folder, a device or a pipe).
bool IsRegularFile(const std::string& path);

// Renames from over to, replacing what to named; also true when from is
// already gone, false when it is still there.
bool MoveAside(const std::string& from, const std::string& to);
