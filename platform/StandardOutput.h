// Standard output and standard error.
#pragma once

#include <string_view>

// The replay driver's output is compared byte for byte on both systems:
// makes standard output write a line break as the one byte '\n' (Windows'
// C runtime would write CR LF).
void WriteStandardOutputAsBytes();

// Writes text to standard error in one go, so that two programs writing
// there at once do not mix their lines.
void WriteStandardError(std::string_view text);
