// The folder the game runs in. It reads its pictures and leader table from,
// and writes its saves into, its working folder. On Linux the launcher
// prepares the player's folder and starts the game in it; on Windows the
// game does that itself, first thing, in the per-user folder where Windows
// programs keep their data. <system>/StartFolder.cpp says which, and where
// the player's folder is.
#pragma once

#include <filesystem>
#include <vector>
#include <string>

struct TStartFolder {
    // The game runs in the player's folder (or the launcher saw to it).
    bool inPlayerFolder = false;
    // A folder made for this run only, which goes when the game ends.
    std::filesystem::path temporary;
    // What went wrong on the way, as lines for standard error, in English
    // as the launcher says them; the game itself shows its usual boxes for
    // what it then misses.
    std::string message;
};

// Where the player's folder is on this system; empty where the system
// names none.
std::filesystem::path PlayerFolderPath();

// Where a private temporary folder goes when the player's cannot be had,
// in the order to try them.
std::vector<std::filesystem::path> TemporaryBases();

// Enters the player's folder where the launcher did not; never fails: the
// game then runs in a temporary folder, or where it was started.
TStartFolder EnterPlayerFolder();

// Prepares player with the pictures lying in shipped, by the launcher's
// rules, and makes it the working folder; where it cannot be made or
// entered, a new private folder inside the first of temporaryBases that
// can hold one.
TStartFolder EnterPreparedFolder(const std::filesystem::path& shipped, const std::filesystem::path& player,
                                 const std::vector<std::filesystem::path>& temporaryBases);

// Removes the run's temporary folder, if there is one, leaving it first.
void LeaveStartFolder(const TStartFolder& folder);
