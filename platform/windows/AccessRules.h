// The access rules a replaced file keeps. A rename over a file leaves the
// new file with the rules it was made with (its folder's), so a file the
// player made private would become readable by all the folder lets in.
#pragma once

#include <windows.h>

#include <vector>

// The rules that were set on the file itself (not inherited from its folder)
// as an access list, and whether inheritance was cut off; false when the
// file has none of its own, so a new file made beside it gets the same.
bool OwnAccessRules(PSECURITY_DESCRIPTOR descriptor, std::vector<unsigned char>& rules, bool& isProtected);
