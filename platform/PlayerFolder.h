// The player's folder, where the game keeps its pictures, saves and leader
// table: what the game ships is placed there before it starts, and what the
// player made his own is kept. The same rules, and the way into the folder,
// serve the launcher on Linux and the game itself where it prepares its
// folder at its start.
//
// - A shipped picture (*.bmp) that is missing is copied.
// - One the launcher placed is refreshed when the game ships a different
//   one; one the player replaced, or put there first, is kept.
// - An untouched leader table is laid down on the very first start only.
// - What was placed is recorded in .placed/: NAME.sha256 holds the checksum
//   of the picture as it was copied, NAME.shipped carries the modification
//   time of the shipped picture it came from, and Leaders.tbl marks that
//   the table was laid down. (The format of earlier launchers, kept.)
#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct TPreparedFolder {
    // The folder exists and was opened: the game can start there, even
    // when some of what follows failed (it then shows its own boxes).
    bool usable = false;
    std::vector<std::string> placed;     // pictures copied or refreshed
    bool tableLaidDown = false;
    std::vector<std::string> failures;   // one English sentence each
};

// Never exits, never prints, never writes outside playerFolder.
TPreparedFolder PreparePlayerFolder(const std::filesystem::path& shippedFolder,
                                    const std::filesystem::path& playerFolder);

// Where the game runs once its folder was seen to.
struct TEnteredFolder {
    bool inPlayerFolder = false;
    // A private folder made for this run, to be removed once the game ended.
    std::filesystem::path temporary;
    std::vector<std::string> failures;  // one English sentence each
    // Why not even a temporary folder could be had; the working folder then
    // stays where it was.
    std::string temporaryFailure;
};

// Prepares playerFolder as PreparePlayerFolder does and makes it the
// working folder. Where it cannot be made or entered, or is empty (the
// system names none), a new folder only this account can enter, inside the
// first of temporaryBases that can hold one: without its folder the game
// runs in an empty one of its own, so that it writes nothing where the
// player did not ask.
TEnteredFolder EnterPlayerOrTemporaryFolder(const std::filesystem::path& shippedFolder,
                                            const std::filesystem::path& playerFolder,
                                            const std::vector<std::filesystem::path>& temporaryBases);
