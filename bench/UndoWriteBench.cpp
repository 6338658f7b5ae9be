// What the window's thread spends on the disk. An accepted move takes the
// undo snapshot (the file synced, renamed, the folder synced): timed with the
// write in the window's thread, as the game did, and handed to the
// background writer, as it does now; the saved game ("Сохранить") the same
// two ways. The leader table at a game end stays in the window's thread
// (its lock, a read and the synced write). Every millisecond of
// those is a millisecond the window neither paints nor takes input. Times
// each in FOLDER and, for scale, the snapshot built in memory alone.
//
//   tollyra_undo_write_bench FOLDER [MOVES]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/GameState.h"
#include "engine/PathSearch.h"
#include "engine/Screen.h"
#include "storage/Leaders.h"
#include "storage/SaveGame.h"

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::time_point since) {
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

// A board of a game well under way: 45 balls, the top row left free so that
// the ball at (0, 1) always has a path to (8, 0).
TSavedGame MidGame() {
    TSavedGame game;
    game.GameType = gtLines;
    game.Score = 120;
    for (int32_t cell = BoardSize; cell < BoardSize + 45; ++cell)
        game.Balls.push_back({cell % BoardSize, cell / BoardSize, (cell * 3) % ColorCount});
    return game;
}

// A player who always gives a name at a game end.
class TNamingScreen : public TScreen {
public:
    bool PromptName(const std::string&, const std::string&, std::string& text) override {
        text = "Bench";
        return true;
    }
};

// Times an accepted move; false when it was refused.
bool TimeMove(std::vector<double>& ms) {
    const auto start = Clock::now();
    TryMove(0, 1, 8, 0);
    ms.push_back(Milliseconds(start));
    // The walk is not played: the ball stays, and the next move is the same.
    const bool accepted = MoveStepsLeft != 0;
    AbortTurn();
    return accepted;
}

void Report(const char* what, std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    auto at = [&ms](double share) { return ms[static_cast<std::size_t>(share * static_cast<double>(ms.size() - 1))]; };
    std::printf("%-40s median %8.3f ms   90%% %8.3f ms   99%% %8.3f ms   worst %8.3f ms\n", what, at(0.5), at(0.9),
                at(0.99), ms.back());
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FOLDER [MOVES]\n", argv[0]);
        return 2;
    }
    const int moves = argc > 2 ? std::max(1, std::atoi(argv[2])) : 500;
    std::error_code error;
    std::filesystem::current_path(argv[1], error);
    if (error) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.message().c_str());
        return 1;
    }
    ResetGameState();
    RestoreGame(MidGame());

    std::vector<double> inMemory, move, background, saved, savedBackground, leaders;
    for (int i = 0; i < moves; ++i) {
        // Another score each time, so every write carries new bytes.
        Score = 120 + i;
        auto start = Clock::now();
        const std::string text = FormatSavedGame(CaptureGame());
        inMemory.push_back(Milliseconds(start));
        if (text.empty()) return 1;
        if (!TimeMove(move)) {
            std::fprintf(stderr, "the move was refused\n");
            return 1;
        }
        start = Clock::now();
        SaveGame(false);
        saved.push_back(Milliseconds(start));
    }
    WriteFilesInBackground(true);
    for (int i = 0; i < moves; ++i) {
        Score = 120 + i;
        if (!TimeMove(background)) return 1;
        // A move takes a walk of at least one step (50 ms) and the player's
        // next two clicks: the writer keeps up unless the disk does not.
        FinishFileWrites(std::chrono::milliseconds(50));
        const auto start = Clock::now();
        SaveGame(false);
        savedBackground.push_back(Milliseconds(start));
        // The player's next command comes later still.
        FinishFileWrites(std::chrono::milliseconds(50));
    }
    FinishFileWrites(std::chrono::milliseconds(60'000));
    WriteFilesInBackground(false);

    // A game end whose result enters the table, with its name given.
    const TSavedGame game = CaptureGame();
    TNamingScreen naming;
    SetScreen(&naming);
    for (int i = 0; i < std::max(1, moves / 5); ++i) {
        Score = 1000 + i;
        const auto start = Clock::now();
        RecordResult();
        leaders.push_back(Milliseconds(start));
        RestoreGame(game);
    }
    SetScreen(nullptr);

    std::printf("%d accepted moves in %s\n", moves, argv[1]);
    Report("snapshot built in memory only", inMemory);
    Report("accepted move, snapshot written in it", move);
    Report("accepted move, snapshot to the writer", background);
    Report("saved game (Сохранить), written in it", saved);
    Report("saved game (Сохранить), to its writer", savedBackground);
    Report("leader table at a game end", leaders);
    return 0;
}
