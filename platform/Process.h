// Where the program lives, and its working folder.
#pragma once

#include <filesystem>
#include <string>

// The launcher's own file with every link resolved, so that what lies
// beside it is found wherever a link to it was started from; argv0 is the
// fallback where the system cannot say.
std::filesystem::path LauncherFile(const char* argv0);

// Makes folder the working folder of this process and of what it starts.
bool EnterFolder(const std::filesystem::path& folder, std::string& error);
