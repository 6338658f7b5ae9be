// File names reach Windows as UTF-16; the game holds them as UTF-8.
#pragma once

#include <string>

// The UTF-16 form of a UTF-8 path; empty when the bytes are not UTF-8, which
// no system call accepts as a name.
std::wstring WidePath(const std::string& path);
