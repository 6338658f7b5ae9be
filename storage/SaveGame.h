// The saved game "tollyra.sav" and the undo snapshot "~tollyra.sav".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct TSavedBall {
    int32_t X;
    int32_t Y;
    int32_t Color;
};

// A position as the file holds it: the balls in list order.
struct TSavedGame {
    int32_t GameType = 0;
    int32_t Score = 0;
    int32_t NextColors[3] = {0, 0, 0};
    std::vector<TSavedBall> Balls;
};

const char* SaveFileName(bool undo);

// The file text, one value per line.
std::string FormatSavedGame(const TSavedGame& game);
// Reads and checks a whole file; nothing when it is refused.
std::optional<TSavedGame> ParseSavedGame(std::string_view text);

// The running game as a file would hold it, and back. RestoreGame replaces
// the board and draws the balls at rest.
TSavedGame CaptureGame();
void RestoreGame(const TSavedGame& game);

// Writes the running game; false when the file was not written whole.
bool SaveGame(bool undo);
// Reads a file and replaces the running game with it; on any fault the game
// is left as it was and the player is told. True when the game was loaded.
// The undo snapshot is taken only if it is the one this copy wrote last.
bool LoadGame(bool undo);

// Forgets which undo snapshot this copy wrote (tests, tools).
void ForgetUndoSnapshot();
