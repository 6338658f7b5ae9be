#include "platform/StandardOutput.h"

#include <unistd.h>

// POSIX writes what it is given.
void WriteStandardOutputAsBytes() {}

void WriteStandardError(std::string_view text) {
    [[maybe_unused]] const auto written = ::write(2, text.data(), text.size());
}
