// The figures of the four variants, the listed balls and the score of a scan.
#include <cctype>
#include <set>
#include <string>

#include "engine/GameState.h"
#include "engine/Regions.h"
#include "engine/Scan.h"
#include "engine/Screen.h"
#include "tests/support/GameTest.h"

namespace {

// A board picture: '.' a free cell, '0'..'6' a ball that stays, 'a'..'g' a
// ball of colour 0..6 that the scan must list.
struct Figure {
    // Used for the test's name after non-alphanumeric characters become underscores.
    const char* name;
    // The variant to play, such as gtLines or gtSquares.
    int32_t type;
    // Nine rows, top first; rows[y][x] is the cell in column x of row y.
    const char* rows[9];
    // Added to the score by one scan; PointsFor maps the number of listed balls to points.
    int32_t points;
};

// Points follow the listed count: 5 give 6, 6 give 8, 7 give 12, 9 give 50, and ten or more give 0
// although the balls are still listed. So two fives that cross share a centre: 9 balls, 50 points.
// A five and a six crossing give 10 balls and 0 points, and two separate squares give 4+4=8 balls
// and 20. A diagonal chain of six counts as one region. In the plus whose arm stops at another
// colour, the arms end at the 2 above and the gap to the right, which leaves 5 balls.
const Figure Figures[] = {
    {"four in a row", gtLines,
     {".........", ".0000....", ".........", ".........", ".........", ".........", ".........", ".........",
      "........."}, 0},
    {"five across", gtLines,
     {".........", "..aaaaa..", ".........", ".........", ".........", ".........", ".........", ".........",
      "........."}, 6},
    {"five down at the edge", gtLines,
     {"........b", "........b", "........b", "........b", "........b", ".........", ".........", ".........",
      "........."}, 6},
    {"five down-right", gtLines,
     {".........", ".c.......", "..c......", "...c.....", "....c....", ".....c...", ".........", ".........",
      "........."}, 6},
    {"five down-left", gtLines,
     {".........", ".........", ".........", ".........", "....d....", "...d.....", "..d......", ".d.......",
      "d........"}, 6},
    {"seven listed once", gtLines,
     {".........", ".........", "eeeeeee..", ".........", ".........", ".........", ".........", ".........",
      "........."}, 12},
    {"two fives crossing", gtLines,
     {"..a......", "..a......", "aaaaa....", "..a......", "..a......", ".........", ".........", ".........",
      "........."}, 50},
    {"five and six crossing score nothing", gtLines,
     {"..a......", "..a......", "aaaaaa...", "..a......", "..a......", ".........", ".........", ".........",
      "........."}, 0},
    {"a run broken by another colour", gtLines,
     {".........", "1111211..", ".........", ".........", ".........", ".........", ".........", ".........",
      "........."}, 0},
    {"a block in lines", gtLines,
     {".........", ".........", "...11....", "...11....", ".........", ".........", ".........", ".........",
      "........."}, 0},
    {"a square", gtSquares,
     {".........", ".........", "...bb....", "...bb....", ".........", ".........", ".........", ".........",
      "........."}, 4},
    {"two by three", gtSquares,
     {".........", ".........", "...bbb...", "...bbb...", ".........", ".........", ".........", ".........",
      "........."}, 8},
    {"three by three", gtSquares,
     {".........", ".........", "...bbb...", "...bbb...", "...bbb...", ".........", ".........", ".........",
      "........."}, 50},
    {"two separate squares", gtSquares,
     {"cc.......", "cc.......", ".........", ".........", ".........", ".........", ".........", ".......dd",
      ".......dd"}, 20},
    {"an L", gtSquares,
     {".........", ".........", "...22....", "...2.....", ".........", ".........", ".........", ".........",
      "........."}, 0},
    {"a plus", gtCrosses,
     {".........", ".........", "....a....", "...aaa...", "....a....", ".........", ".........", ".........",
      "........."}, 6},
    {"a plus with a longer left arm", gtCrosses,
     {".........", ".........", "....a....", "..aaaa...", "....a....", ".........", ".........", ".........",
      "........."}, 8},
    {"an X", gtCrosses,
     {".........", ".........", "...f.f...", "....f....", "...f.f...", ".........", ".........", ".........",
      "........."}, 6},
    {"an X with every arm longer", gtCrosses,
     {".........", "..f...f..", "...f.f...", "....f....", "...f.f...", "..f...f..", ".........", ".........",
      "........."}, 50},
    {"a block holds a plus and an X", gtCrosses,
     {".........", ".........", "...ggg...", "...ggg...", "...ggg...", ".........", ".........", ".........",
      "........."}, 50},
    {"a T", gtCrosses,
     {".........", ".........", "...000...", "....0....", ".........", ".........", ".........", ".........",
      "........."}, 0},
    {"an X missing a corner", gtCrosses,
     {".........", ".........", "...3.3...", "....3....", "...3.....", ".........", ".........", ".........",
      "........."}, 0},
    {"a line in crosses", gtCrosses,
     {".........", "44444....", ".........", ".........", ".........", ".........", ".........", ".........",
      "........."}, 0},
    {"an arm stops at another colour", gtCrosses,
     {"....1....", "....2....", "....b....", "...bbb.1.", "....b....", ".........", ".........", ".........",
      "........."}, 6},
    {"arms run to the edges", gtCrosses,
     {"....b....", "....b....", "....b....", "bbbbbbbbb", "....b....", "....b....", "....b....", "....b....",
      "....b...."}, 0},
    {"five in a region", gtRegions,
     {".........", ".00......", "..00.....", "...0.....", ".........", ".........", ".........", ".........",
      "........."}, 0},
    {"six in a region", gtRegions,
     {".........", ".aa......", "..aa.....", "...aa....", ".........", ".........", ".........", ".........",
      "........."}, 8},
    {"nine in a region", gtRegions,
     {"aaa......", "a.a......", "aaaa.....", ".........", ".........", ".........", ".........", ".........",
      "........."}, 50},
    {"ten in a region score nothing", gtRegions,
     {"aaaaa....", "aaaaa....", ".........", ".........", ".........", ".........", ".........", ".........",
      "........."}, 0},
    {"a diagonal chain", gtRegions,
     {"c........", ".c.......", "..c......", "...c.....", "....c....", ".....c...", ".........", ".........",
      "........."}, 8},
    {"groups that touch nowhere", gtRegions,
     {"333.333..", ".........", ".........", ".........", ".........", ".........", ".........", ".........",
      "........."}, 0},
    {"two regions of six", gtRegions,
     {"aaaaaa...", ".........", "bbbbbb...", ".........", ".........", ".........", ".........", ".........",
      "........."}, 0},
    {"touching colours are separate", gtRegions,
     {"11111....", "22222....", ".........", ".........", ".........", ".........", ".........", ".........",
      "........."}, 0},
};

// Each Figure in the table becomes one case of this fixture.
class FigureTest : public GameTest, public ::testing::WithParamInterface<Figure> {};

TEST_P(FigureTest, ScanListsTheFigureOnceAndScores) {
    const Figure& figure = GetParam();
    EmptyBoard(figure.type);
    std::set<int32_t> expected;
    for (int32_t y = 0; y < 9; ++y)
        for (int32_t x = 0; x < 9; ++x) {
            const char c = figure.rows[y][x];
            // Digits are balls that the scan must leave alone; c - '0' is their colour.
            if (c >= '0' && c <= '6') Put(x, y, c - '0');
            // Letters are listed balls of colour c - 'a'; Put returns the slot index, which the
            // scan's list must contain.
            if (c >= 'a' && c <= 'g') expected.insert(Put(x, y, c - 'a'));
        }
    // Starting from 100 makes the figure's points show as the difference, even for figures that
    // score nothing.
    Score = 100;
    CheckCells();

    const std::set<int32_t> listed(RemovalList, RemovalList + RemovalCount);
    // The set drops repeats, so a size below RemovalCount means a ball shared by two figures was
    // listed twice.
    EXPECT_EQ(listed.size(), static_cast<size_t>(RemovalCount)) << "a ball listed twice";
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(Score, 100 + figure.points);
    EXPECT_EQ(Screen.ShownScore, Score);
    // Every scan leaves frame 7, where the vanish starts.
    EXPECT_EQ(AnimFrame, 7);
    // The vanish timer runs exactly when something was listed, and each listed ball alone is
    // marked as disappearing.
    EXPECT_EQ(TimerOn(TimerId::disappearTimer), !expected.empty());
    for (int32_t i = 0; i < BallCount; ++i) EXPECT_EQ(Balls[i]->Disappearing, expected.count(i) == 1) << i;
}

INSTANTIATE_TEST_SUITE_P(AllVariants, FigureTest, ::testing::ValuesIn(Figures),
                         [](const ::testing::TestParamInfo<Figure>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

TEST(ScoreTable, PointsByBallsListed) {
    // Index is the listed count: fewer than four balls and more than nine give nothing, four give
    // 4 and nine give 50.
    const int32_t points[] = {0, 0, 0, 0, 4, 6, 8, 12, 20, 50, 0, 0, 0};
    for (int32_t count = 0; count < 13; ++count) EXPECT_EQ(PointsFor(count), points[count]) << count;
    // A full board of 81 also gives nothing.
    EXPECT_EQ(PointsFor(81), 0);
}

using ScanTest = GameTest;

TEST_F(ScanTest, SameColorOutsideTheBoardReportsTheError) {
    EmptyBoard();
    EXPECT_EQ(SameColor(0, 0, 9, 0), -1);
    // Each coordinate outside the board returns -1 and shows its own error box, so two calls give
    // two boxes.
    EXPECT_EQ(SameColor(-1, 0, 0, 0), -1);
    ASSERT_EQ(Screen.Boxes.size(), 2u);
    EXPECT_EQ(Screen.Boxes[0], "An ERROR in CheckCells function|ERROR");
    // On an empty board two cells inside the board give 0 and no further box.
    EXPECT_EQ(SameColor(0, 0, 0, 1), 0);
    EXPECT_EQ(Screen.Boxes.size(), 2u);
}

TEST_F(ScanTest, AnUnknownVariantTestsNoFigureButStillEndsTheScan) {
    // Variant 9 is none of the four, so six in a row stays unlisted, but the scan still sets the
    // frame from 3 to 7 and shows the score.
    EmptyBoard(9);
    for (int32_t x = 0; x < 6; ++x) Put(x, 0, 1);
    AnimFrame = 3;
    CheckCells();
    EXPECT_EQ(RemovalCount, 0);
    EXPECT_EQ(AnimFrame, 7);
    EXPECT_EQ(Screen.ShownScore, 0);
}

TEST_F(ScanTest, ASmallRegionFloodLeavesTheListAsItWas) {
    EmptyBoard(gtRegions);
    // Four connected balls are fewer than a region needs, and the same-coloured ball at (8,8) is
    // not connected to them.
    for (int32_t x = 0; x < 4; ++x) Put(x, 0, 2);
    Put(8, 8, 2);
    RemovalList[0] = 4;
    RemovalCount = 1;
    CheckRegion(0, 0);
    EXPECT_EQ(RemovalCount, 1);
    // The entry that was already in the list survives a flood that found too few balls.
    EXPECT_EQ(RemovalList[0], 4);
}

TEST_F(ScanTest, ScoreNeverWrapsPastTheTop) {
    EmptyBoard(gtSquares);
    Put(0, 0, 1);
    Put(1, 0, 1);
    Put(0, 1, 1);
    Put(1, 1, 1);
    // A 2x2 square scores 4, so 2^31 - 2 + 4 would overflow; the score stops at INT32_MAX instead.
    Score = INT32_MAX - 1;
    CheckCells();
    EXPECT_EQ(Score, INT32_MAX);
}

}  // namespace
