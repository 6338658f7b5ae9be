// The path search and the walk.
#include <filesystem>
#include <utility>
#include <vector>

#include "engine/GameState.h"
#include "engine/PathSearch.h"
#include "engine/Screen.h"
#include "tests/support/GameTest.h"

namespace {

using Cells = std::vector<std::pair<int32_t, int32_t>>;

class PathTest : public GameTest {
protected:
    // Sends the ball at from to to with two clicks and records every cell it
    // stands on after each moveTimer tick, checking the state between ticks.
    Cells Walk(std::pair<int32_t, int32_t> from, std::pair<int32_t, int32_t> to) {
        Cells visited;
        const int32_t index = FindBallAt(from.first, from.second);
        // The hook records the ball's cell after each moveTimer tick and checks between ticks that
        // no sound was queued.
        Screen.Clock.AfterTick = [&](TimerId id) {
            EXPECT_SOUND();
            if (id == TimerId::moveTimer) visited.emplace_back(Balls[index]->X, Balls[index]->Y);
        };
        Click(from.first, from.second);
        Click(to.first, to.second);
        // 100 ticks of 50 ms, more than any walk on a 9x9 board needs.
        Run(50 * 100);
        // Cleared because the hook holds visited by reference and would outlive it.
        Screen.Clock.AfterTick = nullptr;
        return visited;
    }
};

TEST_F(PathTest, WalksAShortestPathPreferringUpThenDownThenLeft) {
    struct Case {
        std::pair<int32_t, int32_t> from, to;
        Cells path;
    };
    // Each path lists the cells after every step. (4,4) to (5,5) goes down before right, and (4,4)
    // to (3,3) goes up before left.
    const Case cases[] = {
        {{4, 4}, {4, 5}, {{4, 5}}},
        {{4, 4}, {5, 5}, {{4, 5}, {5, 5}}},  // down before right
        {{4, 4}, {3, 3}, {{4, 3}, {3, 3}}},  // up before left
        {{4, 4}, {2, 4}, {{3, 4}, {2, 4}}},
        {{0, 0}, {2, 1}, {{0, 1}, {1, 1}, {2, 1}}},
    };
    for (const Case& c : cases) {
        EmptyBoard();
        Put(c.from.first, c.from.second, 3);
        EXPECT_EQ(Walk(c.from, c.to), c.path);
        EXPECT_EQ(FindBallAt(c.to.first, c.to.second), 0);
        // 81 cells less the moved ball and the three balls spawned after its move.
        EXPECT_EQ(FreeCount, 77) << "one ball moved, three spawned";
    }
}

TEST_F(PathTest, TheSourceCarriesTheWaveNumberOfTheDistance) {
    EmptyBoard();
    Put(4, 4, 0);
    Click(4, 4);
    Click(5, 5);
    // The wave number at the source is the distance plus one: 2 steps give 3.
    EXPECT_EQ(WaveGrid[4 + 9 * 4], 3);
    EXPECT_EQ(MoveStepsLeft, 2);
    EXPECT_EQ(FreeCells[4 + 9 * 4], 0) << "the source is occupied again after the search";
    // The save file is written when a walk begins, and Back becomes enabled.
    EXPECT_TRUE(std::filesystem::exists("~tollyra.sav"));
    EXPECT_TRUE(Screen.BackEnabled);
}

TEST_F(PathTest, AWindingCorridorTakesFortySteps) {
    EmptyBoard();
    // Rows 1, 3, 5 and 7 become walls, each of one colour (row % 7).
    for (int32_t row : {1, 3, 5, 7})
        for (int32_t column = 0; column < 9; ++column) {
            // Gaps alternate between the right end (rows 1 and 5) and the left end (rows 3 and 7),
            // so the free cells form a snake.
            const bool gap = ((row == 1 || row == 5) && column == 8) || ((row == 3 || row == 7) && column == 0);
            if (!gap) Put(column, row, row % 7);
        }
    const int32_t walker = Put(0, 0, 6);
    Click(0, 0);
    Click(0, 8);
    // 8 across and 2 down, four times: 4 × (8 + 2) = 40 steps from (0,0) to (0,8).
    EXPECT_EQ(MoveStepsLeft, 40);
    Run(50 * 39);
    EXPECT_TRUE(TimerOn(TimerId::moveTimer));
    // After 39 ticks the ball is still walking; the 40th tick ends the walk.
    Run(50);
    EXPECT_FALSE(TimerOn(TimerId::moveTimer));
    EXPECT_EQ(Balls[walker]->X, 0);
    EXPECT_EQ(Balls[walker]->Y, 8);
}

// The ball in the corner has both of its neighbours taken, so the search finds no path.
TEST_F(PathTest, AWalledInBallAnswersWrongMove) {
    EmptyBoard();
    Put(0, 0, 1);
    Put(1, 0, 2);
    Put(0, 1, 2);
    Click(0, 0);
    Click(5, 5);
    EXPECT_EQ(Screen.Status[1], "Wrong move!");
    EXPECT_EQ(SelectedBall, -1);
    EXPECT_FALSE(TimerOn(TimerId::moveTimer));
    EXPECT_FALSE(TimerOn(TimerId::jumpTimer));
    // The source cell is marked taken again even though the move failed.
    EXPECT_EQ(FreeCells[0], 0);
    // No save file, because no walk began.
    EXPECT_FALSE(std::filesystem::exists("~tollyra.sav"));
    EXPECT_SOUND();
}

TEST_F(PathTest, AFreeCellClickDuringAWalkIsRefused) {
    EmptyBoard();
    const int32_t walker = Put(0, 0, 1);
    Put(8, 8, 2);
    Click(0, 0);
    Click(0, 4);
    Run(50);
    const auto log = Screen.Log.size();
    Click(6, 0);  // the walking ball is still selected
    EXPECT_EQ(Screen.Log.size(), log) << "a refused click changed something";
    Click(8, 8);  // selecting another ball is allowed
    Click(7, 7);  // but it cannot walk until the turn settles
    // One of the four steps from (0,0) to (0,4) is done; the click on (7,7) started no new search.
    EXPECT_EQ(MoveStepsLeft, 3);
    RunUntilIdle();
    EXPECT_EQ(Balls[walker]->X, 0);
    EXPECT_EQ(Balls[walker]->Y, 4);
    EXPECT_EQ(SelectedBall, -1);
    // The ball selected during the walk stays at rest at frame 0 with no selection once the turn
    // ends.
    EXPECT_EQ(Screen.Shown(8, 8).Frame, 0) << "the ball selected during the walk is left bouncing";
    EXPECT_SOUND();
}

TEST_F(PathTest, AWalkThatLosesItsPathEndsWhereTheBallStandsWithItsTurn) {
    EmptyBoard();
    Put(0, 0, 1);
    Click(0, 0);
    Click(0, 5);
    Run(50);
    // With the wave numbers gone the next tick cannot find the following step.
    for (int32_t& entry : WaveGrid) entry = 0;  // as a foreign search would leave it
    Run(50);
    EXPECT_FALSE(TimerOn(TimerId::moveTimer));
    EXPECT_EQ(Balls[0]->Y, 1);
    // The walker plus three spawned balls: the cut-short walk still ends its turn with a spawn.
    EXPECT_EQ(BallCount, 4) << "the turn got no spawn";
    EXPECT_SOUND();
}

}  // namespace
