#include "platform/StandardOutput.h"

// POSIX writes what it is given.
void WriteStandardOutputAsBytes() {}
