// The board state, its lookups, the ball list and a new game.
#include <filesystem>
#include <random>
#include <set>

#include "engine/GameState.h"
#include "engine/Screen.h"
#include "engine/Spawn.h"
#include "tests/support/GameTest.h"

namespace {

using StateTest = GameTest;

TEST_F(StateTest, RandomBelowZeroDrawsNothingAndOneDrawsOnce) {
    SeedRandom(7);
    const int32_t first = RandomBelow(1000);
    SeedRandom(7);
    // RandomBelow(0) returns 0 without drawing, so the next draw equals first.
    EXPECT_EQ(RandomBelow(0), 0);
    EXPECT_EQ(RandomBelow(1000), first) << "RandomBelow(0) consumed a number";
    SeedRandom(7);
    // RandomBelow(1) also returns 0 but uses up a draw, so the next value differs.
    EXPECT_EQ(RandomBelow(1), 0);
    EXPECT_NE(RandomBelow(1000), first) << "RandomBelow(1) consumed no number";
    for (int i = 0; i < 1000; ++i) {
        const int32_t value = RandomBelow(7);
        ASSERT_GE(value, 0);
        ASSERT_LT(value, 7);
    }
}

TEST_F(StateTest, NthFreeCellCountsRowByRow) {
    EmptyBoard();
    struct Case {
        int32_t n, x, y;
    };
    // Free cells are counted row by row from 0: n = 9 is (0,1), n = 80 is (8,8), and n = 81 is
    // past the board, giving -1 for both coordinates.
    for (const Case c : {Case{0, 0, 0}, Case{8, 8, 0}, Case{9, 0, 1}, Case{80, 8, 8}, Case{81, -1, -1}}) {
        EXPECT_EQ(NthFreeCellX(c.n), c.x) << c.n;
        EXPECT_EQ(NthFreeCellY(c.n), c.y) << c.n;
    }
    Put(3, 0, 1);
    // With (3,0) taken, free cell 3 moves on to (4,0), and only 80 cells remain, so n = 80 is past
    // the end.
    EXPECT_EQ(NthFreeCellX(3), 4);
    EXPECT_EQ(NthFreeCellY(3), 0);
    EXPECT_EQ(NthFreeCellX(80), -1);
}

TEST_F(StateTest, FindBallAtTrustsFreeCells) {
    EmptyBoard();
    const int32_t index = Put(2, 5, 4);
    EXPECT_EQ(FindBallAt(2, 5), index);
    EXPECT_EQ(FindBallAt(5, 2), -1);
    // Marking the cell free hides the ball, because FindBallAt consults FreeCells first.
    FreeCells[2 + 9 * 5] = 1;
    EXPECT_EQ(FindBallAt(2, 5), -1);
}

TEST_F(StateTest, DestroyingABallClosesTheGapAndKeepsOutsideReferencesOnTheirBalls) {
    EmptyBoard();
    for (int32_t i = 0; i < 4; ++i) Put(i, 0, i);
    SelectedBall = 3;
    SetTimer(TimerId::jumpTimer, true);
    AppearQueue[0] = 1;
    AppearQueue[1] = 2;
    AppearQueue[2] = 3;
    AppearCount = 3;
    RemovalList[0] = 1;
    RemovalList[1] = 2;
    RemovalCount = 2;

    // The destructor closes the gap: balls 2 and 3 move down to slots 1 and 2, slot 3 empties, and
    // cell (1,0) is freed and blanked.
    delete Balls[1];

    EXPECT_SOUND();
    EXPECT_EQ(BallCount, 3);
    EXPECT_EQ(FreeCount, 78);
    EXPECT_EQ(FreeCells[1], 1);
    EXPECT_EQ(Balls[1]->X, 2);
    EXPECT_EQ(Balls[2]->X, 3);
    EXPECT_EQ(Balls[3], nullptr);
    EXPECT_EQ(Screen.Shown(1, 0), TFakeScreen::TShown{});
    // The selection and the queue follow their balls; the destroyed one is gone.
    EXPECT_EQ(SelectedBall, 2);
    ASSERT_EQ(AppearCount, 2);
    EXPECT_EQ(AppearQueue[0], 1);
    EXPECT_EQ(AppearQueue[1], 2);
    // The scan's list keeps its length: it is the verdict that a figure formed.
    ASSERT_EQ(RemovalCount, 2);
    // The removal list marks the destroyed ball's entry -1 and renumbers the ball that moved from
    // slot 2 to slot 1.
    EXPECT_EQ(RemovalList[0], -1);
    EXPECT_EQ(RemovalList[1], 1);

    delete Balls[2];
    // Destroying the selected ball clears the selection and stops its bounce timer.
    EXPECT_EQ(SelectedBall, -1);
    EXPECT_FALSE(TimerOn(TimerId::jumpTimer)) << "a bounce without its ball";
}

TEST_F(StateTest, ClearBallsEmptiesTheBoardAndEndsTheTurn) {
    EmptyBoard();
    // Clearing an empty board is harmless.
    ClearBalls();
    EXPECT_EQ(BallCount, 0);
    EXPECT_EQ(FreeCount, 81);
    for (int32_t i = 0; i < 80; ++i) Put(i % 9, i / 9, i % 7);
    SelectedBall = 5;
    SetTimer(TimerId::jumpTimer, true);
    SetTimer(TimerId::moveTimer, true);
    SetTimer(TimerId::AddBalls, true);
    ClearBalls();
    EXPECT_EQ(BallCount, 0);
    EXPECT_EQ(FreeCount, 81);
    EXPECT_EQ(SelectedBall, -1);
    // All timers are stopped, whatever was running.
    for (int id = 0; id < TimerCount; ++id) EXPECT_FALSE(TimerOn(static_cast<TimerId>(id))) << id;
    EXPECT_SOUND();
}

TEST_F(StateTest, NewGamePlacesThreeBallsWithNineDrawsInOrder) {
    // The same draws by hand: position, colour, next colour, three times.
    SeedRandom(99);
    int32_t expected[3][4];
    int32_t free = 81;
    std::set<int32_t> taken;
    for (auto& ball : expected) {
        const int32_t n = RandomBelow(free);
        int32_t cell = -1;
        // Finds the cell of the nth untaken cell in row order; with n = 0 it stops at the first
        // untaken cell.
        for (int32_t seen = -1; seen < n;)
            if (!taken.count(++cell)) ++seen;
        taken.insert(cell);
        ball[0] = cell % 9;
        ball[1] = cell / 9;
        // For each ball the draws come in this order: cell, then colour, then the next colour
        // shown in the preview.
        ball[2] = RandomBelow(7);
        ball[3] = RandomBelow(7);
        --free;
    }

    // Reset and the same seed, so NewGame sees the same draw sequence as the loop above.
    ResetGameState();
    SeedRandom(99);
    // Set to non-zero to show that NewGame resets the score.
    Score = 40;
    NewGame();

    EXPECT_SOUND();
    ASSERT_EQ(BallCount, 3);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(Balls[i]->Index, i);
        EXPECT_EQ(Balls[i]->X, expected[i][0]);
        EXPECT_EQ(Balls[i]->Y, expected[i][1]);
        EXPECT_EQ(Balls[i]->Color, expected[i][2]);
        EXPECT_EQ(NextColors[i], expected[i][3]);
        EXPECT_EQ(Screen.Previews[i], expected[i][3]);
    }
    EXPECT_EQ(FreeCount, 78);
    EXPECT_EQ(Score, 0);
    EXPECT_EQ(Screen.ShownScore, 0);
    EXPECT_EQ(AppearCount, 0);
    EXPECT_FALSE(Screen.BackEnabled);
    // The balls only appear later, when initAppear fires, as AnimationTest shows.
    EXPECT_TRUE(TimerOn(TimerId::initAppear));
    EXPECT_EQ(Screen.Log.front(), "reset");
}

TEST_F(StateTest, NewGameNamesTheVariantInPanelZero) {
    const char* names[] = {"Линии", "Квадраты", "Кресты", "Области"};
    for (int32_t type = 0; type < 4; ++type) {
        SetGameType(type);
        ClearBalls();
        NewGame();
        EXPECT_EQ(Screen.Status[0], names[type]);
    }
    // Variant 7 is none of the four, so QuickStart leaves the panel with the last name set,
    // "Области".
    SetGameType(7);
    QuickStart();
    EXPECT_EQ(Screen.Status[0], "Области") << "an unknown variant leaves the panel";
}

}  // namespace
