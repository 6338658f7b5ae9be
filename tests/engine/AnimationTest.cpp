// Bounce, vanish and grow-in frame by frame, and how they meet.
#include <string>
#include <vector>

#include "engine/GameState.h"
#include "engine/Scan.h"
#include "engine/Screen.h"
#include "tests/support/GameTest.h"
#include "ui/Animations.h"

namespace {

// Each test here drives time with Run or RunUntilIdle and reads back what the fake screen was told
// to draw, erase or number.
class AnimationTest : public GameTest {
protected:
    // The frames drawn on one cell, in order.
    std::vector<int32_t> FramesAt(int32_t x, int32_t y) const {
        std::vector<int32_t> frames;
        // The trailing space separates the two coordinates from the frame that follows them, so
        // the prefix matches only that cell's draws.
        const std::string prefix = "draw " + std::to_string(x) + " " + std::to_string(y) + " ";
        // The frame is the last word of the line; std::stoi skips the space that substr leaves at
        // its front.
        for (const std::string& line : Screen.LogOf(prefix)) frames.push_back(std::stoi(line.substr(line.rfind(' '))));
        return frames;
    }
};

// Eight draws fit in the 800 ms: frames 1 to 6, then 0, then 1 again, so the bounce cycles through
// seven frames and erases the cell before each draw.
TEST_F(AnimationTest, TheSelectedBallBouncesThroughSevenFrames) {
    EmptyBoard();
    Put(3, 3, 2);
    Put(5, 5, 4);
    Click(3, 3);
    Screen.Log.clear();
    Run(800);
    EXPECT_EQ(FramesAt(3, 3), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 0, 1}));
    EXPECT_EQ(Screen.LogOf("erase 3 3").size(), 8u);

    // A second ball takes the bounce over at the running timer's next tick.
    Run(50);
    Screen.Log.clear();
    Click(5, 5);
    // The old ball is put back at rest at once; frame 0 appears twice here.
    EXPECT_EQ(FramesAt(3, 3), (std::vector<int32_t>{0, 0}));
    Run(50);
    // The new ball's first frame comes only 50 ms later, at the tick the running timer already had
    // due.
    EXPECT_EQ(FramesAt(5, 5), (std::vector<int32_t>{1}));
}

TEST_F(AnimationTest, AVanishPaintsTenFramesThenDestroysFromTheTopSlotDown) {
    EmptyBoard(gtSquares);
    // Put order gives slot numbers: the four colour-6 balls at (3,0), (4,0), (3,1) and (4,1) form
    // a 2x2 square and are slots 2, 7, 8 and 9.
    const int32_t layout[][3] = {{0, 5, 1}, {1, 5, 2}, {3, 0, 6}, {7, 7, 0}, {0, 0, 5}, {4, 4, 6},
                                 {8, 0, 3}, {4, 0, 6}, {3, 1, 6}, {4, 1, 6}};
    for (const auto& ball : layout) Put(ball[0], ball[1], ball[2]);
    CheckCells();  // the square of colour 6 in slots 2, 7, 8, 9
    ASSERT_EQ(RemovalCount, 4);
    Screen.Log.clear();
    Run(500);
    // Ten 50 ms ticks paint vanish frames 7 to 16, and no ball is destroyed yet.
    EXPECT_EQ(FramesAt(3, 0), (std::vector<int32_t>{7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
    EXPECT_EQ(BallCount, 10);
    Screen.Log.clear();
    Run(50);
    // Slots 9, 8, 7 and 2 are destroyed in that order, each cell erased twice. Going from the top
    // slot down means no listed ball is shifted by the gap closing before its turn comes.
    EXPECT_EQ(Screen.LogOf("erase"), (std::vector<std::string>{"erase 4 1", "erase 4 1", "erase 3 1", "erase 3 1",
                                                                "erase 4 0", "erase 4 0", "erase 3 0", "erase 3 0"}));
    EXPECT_EQ(BallCount, 6);
    // 81 cells less the six balls kept.
    EXPECT_EQ(FreeCount, 75);
    EXPECT_EQ(AnimFrame, 18);
    EXPECT_FALSE(TimerOn(TimerId::disappearTimer));
    // The six survivors are the layout's slots 0, 1, 3, 4, 5 and 6, now in slots 0 to 5 and in the
    // same order.
    const int32_t kept[][2] = {{0, 5}, {1, 5}, {7, 7}, {0, 0}, {4, 4}, {8, 0}};
    for (int32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(Balls[i]->X, kept[i][0]);
        EXPECT_EQ(Balls[i]->Y, kept[i][1]);
    }
    EXPECT_SOUND();
}

TEST_F(AnimationTest, AGrowInPaintsFiveFramesThenRestsAndScans) {
    EmptyBoard();
    Put(1, 1, 0);
    Put(2, 2, 1);
    Put(3, 3, 2);
    for (int32_t i = 0; i < 3; ++i) QueueAppear(Balls[i]);
    Screen.Log.clear();
    Run(5 * 40);
    // The grow-in counts down: five 40 ms ticks draw frames 21 to 17.
    EXPECT_EQ(FramesAt(2, 2), (std::vector<int32_t>{21, 20, 19, 18, 17}));
    EXPECT_TRUE(Screen.LogOf("number").empty());
    Run(40);
    EXPECT_EQ(FramesAt(2, 2).back(), 0);
    // The sixth tick draws frame 0 and runs the scan that shows the score.
    EXPECT_EQ(Screen.LogOf("number").size(), 1u) << "the scan runs in the sixth tick";
    EXPECT_FALSE(TimerOn(TimerId::appearTimer));
    EXPECT_EQ(AppearCount, 3);
    // 7 is the frame that every scan leaves behind, as FigureTest also expects.
    EXPECT_EQ(AnimFrame, 7);
}

// After a new game the cells stay blank until initAppear fires within 80 ms and queues the three
// balls; the first grow-in frame 21 needs one more 40 ms tick.
TEST_F(AnimationTest, ANewGamesBallsShowOnlyThroughTheGrowIn) {
    NewGame();
    for (const auto& cell : Screen.Cells) EXPECT_EQ(cell, TFakeScreen::TShown{});
    Run(80);
    EXPECT_FALSE(TimerOn(TimerId::initAppear));
    EXPECT_EQ(AppearCount, 3);
    for (const auto& cell : Screen.Cells) EXPECT_EQ(cell, TFakeScreen::TShown{});
    Run(40);
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(Screen.Shown(Balls[i]->X, Balls[i]->Y).Frame, 21);
    RunUntilIdle();
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(Screen.Shown(Balls[i]->X, Balls[i]->Y), (TFakeScreen::TShown{Balls[i]->Color, 0}));
}

TEST_F(AnimationTest, SelectingDuringAGrowInCompletesItAtOnce) {
    EmptyBoard();
    Put(1, 1, 0);
    Put(2, 2, 1);
    Put(3, 3, 2);
    Put(8, 8, 4);
    for (int32_t i = 0; i < 3; ++i) QueueAppear(Balls[i]);
    Run(80);
    Click(8, 8);
    Run(40);
    EXPECT_FALSE(TimerOn(TimerId::appearTimer));
    EXPECT_EQ(Screen.Shown(2, 2).Frame, 0);
    // Clicking a ball mid grow-in ends it at the next tick: all queued balls rest at frame 0 and
    // the scan runs.
    EXPECT_EQ(AnimFrame, 7) << "the scan ran";
    Run(60);
    // The bounce shares AnimFrame with the scan, so after the scan's 7 its next frame wraps to 0.
    EXPECT_EQ(Screen.Shown(8, 8).Frame, 0) << "the bounce wraps past the scan's 7";
    EXPECT_TRUE(TimerOn(TimerId::jumpTimer));
}

// A grow-in scan that finds a figure while a ball bounces: the bounce shares
// the frame counter and would keep the vanish from ever ending.
TEST_F(AnimationTest, AVanishBesideABounceEndsAndTheBoardTakesClicksAgain) {
    // Four colour-5 balls stand at x 0 to 3. The ball at (7,7) is selected, and then the fifth
    // colour-5 ball grows in at (4,0) and completes the row.
    EmptyBoard();
    for (int32_t x = 0; x < 4; ++x) Put(x, 0, 5);
    Put(7, 7, 1);
    Put(4, 0, 5);
    QueueAppear(Balls[5]);
    Click(7, 7);
    Run(100);
    ASSERT_TRUE(TimerOn(TimerId::disappearTimer));
    // The scan drops the selection and stops jumpTimer, so the shared frame counter can carry the
    // vanish to its end.
    EXPECT_EQ(SelectedBall, -1);
    EXPECT_FALSE(TimerOn(TimerId::jumpTimer));
    EXPECT_EQ(Screen.Shown(7, 7), (TFakeScreen::TShown{1, 0}));
    EXPECT_TRUE(RunUntilIdle());
    EXPECT_EQ(BallCount, 1);
    Click(7, 7);
    // After the gap closes the (7,7) ball is the only one left, so it is slot 0.
    EXPECT_EQ(SelectedBall, 0);
}

TEST_F(AnimationTest, TheAppearQueueNeverOverflows) {
    EmptyBoard();
    // Eight balls are queued, which is more than the queue holds; the count stops at AppearSlots.
    for (int32_t i = 0; i < 8; ++i) QueueAppear(BallAt(Put(i, 0, i % 7)));
    EXPECT_EQ(AppearCount, AppearSlots);
    EXPECT_SOUND();
}

}  // namespace
