// Complete games of every variant by a player that makes random legal moves
// and clicks at random moments, with the state checked between all events.
#include <random>
#include <string>
#include <vector>

#include "engine/GameState.h"
#include "engine/Screen.h"
#include "engine/Spawn.h"
#include "tests/support/GameTest.h"
#include "ui/BoardInput.h"

namespace {

class WholeGameTest : public GameTest, public ::testing::WithParamInterface<int32_t> {
protected:
    // Every ball at rest and every free cell empty on the board image.
    static std::string ScreenBreach(const TFakeScreen& screen) {
        for (int32_t cell = 0; cell < CellCount; ++cell) {
            const int32_t index = FindBallAt(cell % 9, cell / 9);
            if (index >= 0 && index == SelectedBall) continue;  // it bounces
            const TFakeScreen::TShown expected =
                index < 0 ? TFakeScreen::TShown{} : TFakeScreen::TShown{Balls[index]->Color, 0};
            if (!(screen.Cells[cell] == expected)) return "cell " + std::to_string(cell) + " shows the wrong picture";
        }
        return "";
    }
};

TEST_P(WholeGameTest, RandomPlayersFinishGamesWithTheStateSoundThroughout) {
    std::mt19937 player(1000 + GetParam());
    SeedRandom(77 + GetParam());
    Screen.Recording = false;
    Screen.BoxHoldMs = 700;
    SetGameType(GetParam());
    NewGame();
    Screen.Clock.AfterTick = [](TimerId) { ASSERT_EQ(Breach(), ""); };

    int games = 0;
    int moves = 0;
    size_t boxes = 0;
    while (games < 4) {
        ASSERT_TRUE(RunUntilIdle()) << "a timer never stops";
        ASSERT_EQ(Breach(), "");
        ASSERT_EQ(ScreenBreach(Screen), "");
        if (Screen.Boxes.size() != boxes) {
            boxes = Screen.Boxes.size();
            ++games;
        }
        ASSERT_LT(moves, 5000) << "a game that never ends";
        // Each accepted move, the random clicks' included, ends with one
        // spawn step, or with the game end's new game.
        ASSERT_EQ(Screen.NextColorDraws, 1 + Screen.Snapshots);

        std::vector<int32_t> movable;
        std::vector<int32_t> targets;
        for (int32_t i = 0; i < BallCount && targets.empty(); ++i) {
            const int32_t pick = static_cast<int32_t>(player() % BallCount);
            targets = ReachableFrom(Balls[pick]->X + 9 * Balls[pick]->Y);
            if (!targets.empty()) movable.push_back(pick);
        }
        ASSERT_FALSE(targets.empty()) << "no legal move on a board the game goes on with";
        const TBall* ball = Balls[movable.back()];
        const int32_t target = targets[player() % targets.size()];
        Click(ball->X, ball->Y);
        Click(target % 9, target / 9);
        ASSERT_EQ(Breach(), "");
        ASSERT_TRUE(TimerOn(TimerId::moveTimer)) << "a legal move was refused";
        ++moves;

        // Random clicks while the turn runs: all but selections are refused.
        for (int i = 0; i < 3; ++i) {
            Run(player() % 400);
            BoardMouseDown(static_cast<int>(player() % 420), static_cast<int>(player() % 470));
            ASSERT_EQ(Breach(), "");
        }
    }
    RecordProperty("moves", moves);
}

INSTANTIATE_TEST_SUITE_P(EachVariant, WholeGameTest, ::testing::Values(gtLines, gtSquares, gtCrosses, gtRegions));

}  // namespace
