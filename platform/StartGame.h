// Starting the game from the launcher. Only Linux has a launcher: on
// Windows the game prepares and enters its folder itself.
#pragma once

#include <filesystem>
#include <string>

// Becomes the game, with the launcher's arguments; returns only on failure.
std::string BecomeGame(const std::filesystem::path& game, char** argv);

// Starts the game and waits for it, passing on the signals that ask it to
// end; its exit status as a shell reports it (128 + a signal's number),
// or -1 with the reason when it could not be started.
int RunGame(const std::filesystem::path& game, char** argv, std::string& error);
