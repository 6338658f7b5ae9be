// A whole turn: arrival, scan, the spawn step, the game end and what clicks
// and commands may do while a turn is under way.
#include <algorithm>
#include <initializer_list>
#include <utility>

#include "engine/GameState.h"
#include "engine/Scan.h"
#include "engine/Screen.h"
#include "engine/Spawn.h"
#include "tests/support/GameTest.h"
#include "ui/BoardInput.h"

namespace {

class TurnTest : public GameTest {
protected:
    // Fills every cell but the given ones in colours that form no figure of
    // any variant: no two neighbours, sides or corners, share a colour.
    void FillExcept(std::initializer_list<std::pair<int32_t, int32_t>> free) {
        for (int32_t y = 0; y < 9; ++y)
            for (int32_t x = 0; x < 9; ++x)
                if (std::find(free.begin(), free.end(), std::pair(x, y)) == free.end()) Put(x, y, (x + 2 * y) % 7);
    }

    // Sends a ball to complete a line of five in row 0, with one more ball
    // elsewhere on the board; the walk takes 12 steps.
    void MoveCompletingALine() {
        EmptyBoard();
        for (int32_t x = 0; x < 4; ++x) Put(x, 0, 3);
        Put(8, 8, 3);
        Put(6, 6, 1);
        Click(8, 8);
        Click(4, 0);
    }
};

TEST_F(TurnTest, SpawnPlacesTheAnnouncedColoursAndQueuesTheGrowIn) {
    EmptyBoard();
    Put(4, 4, 0);
    Put(2, 7, 1);
    NextColors[0] = 5;
    NextColors[1] = 6;
    NextColors[2] = 5;
    SpawnBalls();
    EXPECT_SOUND();
    ASSERT_EQ(BallCount, 5);
    EXPECT_EQ(FreeCount, 76);
    ASSERT_EQ(AppearCount, 3);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(AppearQueue[i], 2 + i);
        EXPECT_EQ(Balls[2 + i]->Color, i == 1 ? 6 : 5);
    }
    EXPECT_EQ(AnimFrame, 21);
    EXPECT_TRUE(TimerOn(TimerId::appearTimer));
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(Screen.Previews[i], NextColors[i]);
}

TEST_F(TurnTest, AFigureMeansNoSpawnAndAnEmptiedList) {
    EmptyBoard();
    for (int32_t i = 0; i < 5; ++i) Put(i, 0, 2);
    NextColors[0] = 1;
    RemovalCount = 5;
    for (int32_t i = 0; i < 5; ++i) RemovalList[i] = i;
    SpawnBalls();
    EXPECT_EQ(BallCount, 5);
    EXPECT_EQ(NextColors[0], 1);
    EXPECT_EQ(Screen.Previews[0], 1);
    EXPECT_EQ(RemovalCount, 0);
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(RemovalList[i], -1);
}

TEST_F(TurnTest, FourFreeCellsSpawnAndThreeEndTheGame) {
    EmptyBoard();
    FillExcept({{5, 8}, {6, 8}, {7, 8}, {8, 8}});
    SpawnBalls();
    EXPECT_EQ(FreeCount, 1);
    EXPECT_TRUE(Screen.Boxes.empty());

    EmptyBoard(gtCrosses);
    FillExcept({{6, 8}, {7, 8}, {8, 8}});
    Score = 17;
    SpawnBalls();
    ASSERT_EQ(Screen.Boxes.size(), 1u);
    EXPECT_EQ(Screen.Boxes[0], "End Game|Tollyra");
    EXPECT_EQ(Screen.Status[1], "You lost the game");
    // A new game of the same variant follows at once.
    EXPECT_EQ(BallCount, 3);
    EXPECT_EQ(Score, 0);
    EXPECT_EQ(GameType, gtCrosses);
    EXPECT_EQ(Screen.Status[0], "Кресты");
    EXPECT_SOUND();
}

TEST_F(TurnTest, AFigureOnAFullBoardStillEndsTheGameWithItsPoints) {
    EmptyBoard();
    FillExcept({{0, 8}, {1, 8}, {2, 8}, {3, 8}, {4, 8}, {5, 8}, {7, 8}, {8, 8}});
    for (int32_t x = 0; x < 4; ++x) Put(x, 8, 4);
    Put(5, 8, 4);
    ASSERT_EQ(FreeCount, 3);
    Screen.BoxHoldMs = 1000;
    int32_t scoreAtEnd = -1;
    Screen.Clock.AfterTick = [&](TimerId) {
        if (!Screen.Boxes.empty() && scoreAtEnd < 0) scoreAtEnd = Score;
    };
    Click(5, 8);
    Click(4, 8);
    RunUntilIdle();
    ASSERT_EQ(Screen.Boxes.size(), 1u);
    EXPECT_EQ(Screen.Boxes[0], "End Game|Tollyra");
    EXPECT_EQ(scoreAtEnd, 6) << "the figure's points count for the leader table";
    EXPECT_EQ(BallCount, 3);
    EXPECT_SOUND();
}

TEST_F(TurnTest, AMoveThatFormsAFigureDefersTheSpawnUntilTheVanishHasRun) {
    EmptyBoard();
    for (int32_t x = 0; x < 4; ++x) Put(x, 0, 3);
    Put(8, 8, 3);
    Click(8, 8);
    Click(4, 0);
    RunUntilIdle();
    EXPECT_EQ(BallCount, 0);
    EXPECT_EQ(FreeCount, 81);
    EXPECT_EQ(Score, 6);
    EXPECT_EQ(Screen.LogOf("timer AddBalls on").size(), 1u);
    for (int32_t cell = 0; cell < CellCount; ++cell) EXPECT_EQ(Screen.Cells[cell], TFakeScreen::TShown{});
}

TEST_F(TurnTest, AClickTheBoardIgnoresDoesNotTurnAFigureIntoASpawn) {
    MoveCompletingALine();
    Run(16 * 50);  // arrival, then the vanish runs
    ASSERT_TRUE(TimerOn(TimerId::disappearTimer));
    Click(6, 6);
    Click(2, 2);
    BoardMouseDown(2, 2);
    RunUntilIdle();
    EXPECT_EQ(BallCount, 1) << "a spawn came after a figure";
    EXPECT_EQ(SelectedBall, -1);
}

TEST_F(TurnTest, ANewGameEndsEverythingUnderWay) {
    MoveCompletingALine();
    Run(600);  // the vanish is under way and the spawn pending
    ASSERT_TRUE(TimerOn(TimerId::AddBalls));
    QuickStart();
    EXPECT_SOUND();
    for (TimerId id : {TimerId::jumpTimer, TimerId::disappearTimer, TimerId::appearTimer, TimerId::moveTimer,
                       TimerId::AddBalls})
        EXPECT_FALSE(TimerOn(id)) << TimerName(id);
    RunUntilIdle();
    EXPECT_EQ(BallCount, 3);
    EXPECT_LE(AppearCount, 3);
    for (int32_t i = 0; i < BallCount; ++i)
        EXPECT_EQ(Screen.Shown(Balls[i]->X, Balls[i]->Y), (TFakeScreen::TShown{Balls[i]->Color, 0}));
    EXPECT_SOUND();
}

}  // namespace
