// The player's folder, where the game keeps its pictures, saves and leader
// table: what the game ships is placed there before it starts, and what the
// player made his own is kept. The same rules serve the launcher on Linux
// and the game itself where it prepares its folder at its first start.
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
