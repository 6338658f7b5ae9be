// What an accepted move spends on the disk: TryMove writes the undo snapshot
// (the file synced, renamed, the folder synced) in the window's thread before
// the ball starts to walk, so every millisecond of it is a millisecond the
// window neither paints nor takes input. Times many accepted moves in FOLDER
// and, for scale, the same snapshot built in memory without the write.
//
//   tollyra_undo_write_bench FOLDER [MOVES]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/GameState.h"
#include "engine/PathSearch.h"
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

void Report(const char* what, std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    auto at = [&ms](double share) { return ms[static_cast<std::size_t>(share * static_cast<double>(ms.size() - 1))]; };
    std::printf("%-34s median %8.3f ms   90%% %8.3f ms   99%% %8.3f ms   worst %8.3f ms\n", what, at(0.5), at(0.9),
                at(0.99), ms.back());
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FOLDER [MOVES]\n", argv[0]);
        return 2;
    }
    const int moves = argc > 2 ? std::max(1, std::atoi(argv[2])) : 500;
    if (::chdir(argv[1]) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    ResetGameState();
    RestoreGame(MidGame());

    std::vector<double> inMemory, move;
    for (int i = 0; i < moves; ++i) {
        // Another score each time, so every write carries new bytes.
        Score = 120 + i;
        auto start = Clock::now();
        const std::string text = FormatSavedGame(CaptureGame());
        inMemory.push_back(Milliseconds(start));
        if (text.empty()) return 1;

        start = Clock::now();
        TryMove(0, 1, 8, 0);
        move.push_back(Milliseconds(start));
        // The walk is not played: the ball stays, and the next move is the same.
        if (MoveStepsLeft == 0) {
            std::fprintf(stderr, "the move was refused\n");
            return 1;
        }
        AbortTurn();
    }
    std::printf("%d accepted moves in %s\n", moves, argv[1]);
    Report("snapshot built in memory only", inMemory);
    Report("accepted move (path, snapshot)", move);
    return 0;
}
