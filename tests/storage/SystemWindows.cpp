// What the storage tests do to a folder, on Windows.
#include "tests/storage/StorageTest.h"

// Windows has named pipes, but never in a folder beside the files.
bool MakeFifo(const std::string&) { return false; }
