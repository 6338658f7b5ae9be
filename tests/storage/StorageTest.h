// The fixture of the storage tests: the game fixture plus an empty leader
// table, and small helpers for the files of the working directory.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "storage/Leaders.h"
#include "storage/SaveGame.h"
#include "tests/support/GameTest.h"
#include "platform/TestSystem.h"

// The three files the game writes, and their names.
enum class TPlayerFile { SavedGame, Snapshot, LeaderTable };
constexpr TPlayerFile PlayerFiles[] = {TPlayerFile::SavedGame, TPlayerFile::Snapshot, TPlayerFile::LeaderTable};
const char* NameOf(TPlayerFile file);
// The box that tells the player the file was not written, as "text|caption".
const char* FailureBoxOf(TPlayerFile file);

class StorageTest : public GameTest {
protected:
    static void WriteText(const std::string& name, const std::string& text);
    // The bytes of a file, or nothing when it cannot be read.
    static std::optional<std::string> ReadText(const std::string& name);
    // The names in the working directory, to spot left-over temporary files.
    std::set<std::string> Files() const;

    // A game under way: a new game whose balls are growing in, one of them
    // selected and bouncing.
    void StartBusyGame();

    // Every ball that can walk somewhere with each free cell it can reach, as
    // Index and cell index.
    static std::vector<std::pair<int32_t, int32_t>> LegalMoves();
    // Clicks the ball, then the cell.
    void Move(int32_t ball, int32_t cell);
    // Makes legal move number choice (modulo their count); false when no
    // ball can move.
    bool MoveSomeBall(unsigned choice = 0);
};

// Everything a refused load or a failed write must leave as it was.
struct TGameView {
    std::string Game;  // the position in file form
    bool Timers[TimerCount];
    int32_t SelectedBall;
    TFakeScreen::TShown Cells[CellCount];
    int32_t Previews[3];
    int32_t ShownScore;
    std::string Status[2];
    bool BackEnabled;

    static TGameView Of(const TFakeScreen& screen);
    bool operator==(const TGameView&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TGameView& view);
