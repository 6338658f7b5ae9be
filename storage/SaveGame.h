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

// Writes the running game; false when the file was not written whole.
// Both files go through a writer of their own. Written in place, the
// outcome is known on return. In the background (the window), the undo
// snapshot is false only when it was found lost already, and its later
// failure is told by CheckSnapshotWrite; the saved game answers true, and
// the player hears how it went ("Игра сохранена" or the failure box)
// through CheckFileWrites once it is written.
bool SaveGame(bool undo);
// Reads a file and replaces the running game with it; on any fault the game
// is left as it was and the player is told. True when the game was loaded.
// The step back restores the snapshot this copy holds in memory, and only
// while the file holds what this copy wrote (or is about to write there):
// another copy's snapshot belongs to another game.
bool LoadGame(bool undo);

// Where the undo snapshot and the saved game are written: in the calling
// thread (false, the start: the tools and the tests see the files at once),
// or each by its background writer, so that neither a move nor "Сохранить"
// waits for the disk (the game's window). Waits for writes under way first.
void WriteFilesInBackground(bool background);
// To be called in the window's thread between events (every timer tick does):
// a background write of the last snapshot found failed disables the step
// back and tells the player, once, but never while a modal box is open, so
// the boxes of a game end keep their order. True when it told that now.
bool CheckSnapshotWrite();
// CheckSnapshotWrite, and then the outcome of the last saved game, told
// once and likewise never while a modal box is open.
void CheckFileWrites();
// Called in a writer's thread whenever a write ended; it must only arrange
// for CheckFileWrites to run in the window's thread. Nothing: none.
void SetWriteWake(std::function<void()> wake);
// Waits at most bound for the writes under way; true when the files hold
// the last snapshot and saved game taken, or their writes have failed.
bool FinishFileWrites(std::chrono::milliseconds bound);

// Forgets which undo snapshot this copy wrote and puts the writers back as
// they start: idle, in place, the real write, no wake (tests, tools).
void ForgetUndoSnapshot();
// The snapshot's write itself, for tests that make it hang or fail; nothing
// restores the real one. Waits for a write under way first.
void SetSnapshotWriteForTests(std::function<bool(const std::string& text)> write);
