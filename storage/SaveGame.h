// The saved game "tollyra.sav" and the undo snapshot "~tollyra.sav".
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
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

// Writes the running game; false when the file was not written whole. The
// undo snapshot is kept in memory and handed to the snapshot writer: false
// only when it was written in place and failed; a write in the background
// that fails is told by CheckSnapshotWrite.
bool SaveGame(bool undo);
// Reads a file and replaces the running game with it; on any fault the game
// is left as it was and the player is told. True when the game was loaded.
// The step back restores the snapshot this copy holds in memory, and only
// while the file holds what this copy wrote (or is about to write there):
// another copy's snapshot belongs to another game.
bool LoadGame(bool undo);

// Where the undo snapshot is written: in the calling thread as each move
// takes it (false, the start: the tools and the tests see the file at once),
// or by the background writer, so that a move never waits for the disk
// (the game's window). Waits for a write under way first.
void WriteSnapshotsInBackground(bool background);
// To be called in the window's thread between events (every timer tick does):
// a background write of the last snapshot found failed disables the step
// back and tells the player, once, but never while a modal box is open, so
// the boxes of a game end keep their order. True when it told that now.
bool CheckSnapshotWrite();
// Called in the writer's thread whenever a write ended; it must only arrange
// for CheckSnapshotWrite to run in the window's thread. Nothing: none.
void SetSnapshotWake(std::function<void()> wake);
// Waits at most bound for the snapshot write under way; true when the file
// holds the last snapshot taken, or its write has failed.
bool FinishSnapshotWrites(std::chrono::milliseconds bound);

// Forgets which undo snapshot this copy wrote and puts the writer back as
// it starts: idle, in place, the real write, no wake (tests, tools).
void ForgetUndoSnapshot();
// The snapshot's write itself, for tests that make it hang or fail; nothing
// restores the real one. Waits for a write under way first.
void SetSnapshotWriteForTests(std::function<bool(const std::string& text)> write);
