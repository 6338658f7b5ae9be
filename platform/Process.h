// Where the launcher lives, and starting the game from it.
#pragma once

#include <filesystem>
#include <string>

// The launcher's own file with every link resolved, so that what lies
// beside it is found wherever a link to it was started from; argv0 is the
// fallback where the system cannot say.
std::filesystem::path LauncherFile(const char* argv0);

// Makes folder the working folder of this process and of what it starts.
bool EnterFolder(const std::filesystem::path& folder, std::string& error);

// Becomes the game, with the launcher's arguments; returns only on failure.
std::string BecomeGame(const std::filesystem::path& game, char** argv);

// Starts the game and waits for it, passing on the signals that ask it to
// end; its exit status as a shell reports it (128 + a signal's number),
// or -1 with the reason when it could not be started.
int RunGame(const std::filesystem::path& game, char** argv, std::string& error);
