/*
 * Flushes then switches standard output to binary mode, and writes text unbuffered to the standard
 * error descriptor.
 */
#include "platform/StandardOutput.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>

void WriteStandardOutputAsBytes() {
    std::fflush(stdout);
    _setmode(_fileno(stdout), _O_BINARY);
}

void WriteStandardError(std::string_view text) {
    [[maybe_unused]] const auto written = ::_write(2, text.data(), static_cast<unsigned>(text.size()));
}
