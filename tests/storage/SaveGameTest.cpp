// The saved game and the one-step undo: the file format, what the reader
// accepts and refuses, and how loads meet a game under way.

#include <filesystem>
#include <initializer_list>
#include <sstream>
#include <utility>
#include <vector>

#include "engine/GameState.h"
#include "engine/Spawn.h"
#include "tests/storage/StorageTest.h"

namespace {

// A Squares game with score 15, next colours 3, 0, 6, a ball of colour 1 at
// column 4, row 4 and one of colour 5 at column 0, row 8.
const std::string Example = "TollyraSave\n1\n15\n2\n3\n0\n6\n4\n4\n1\n0\n8\n5\n";

// The example with some of its values, counted from the magic word as 0,
// replaced.
std::string ExampleWith(std::initializer_list<std::pair<int, std::string>> changes) {
    // Splits the example on white space into its 13 values: the magic word, the game type, the
    // score, the ball count 2, three next colours, then column, row and colour for each ball.
    // Indexes 7 to 9 are the first ball and 10 to 12 the second, so {{10, "4"}, {11, "4"}} moves
    // the second ball onto (4, 4). values.at throws for an index past 12.
    std::vector<std::string> values;
    std::istringstream in(Example);
    for (std::string value; in >> value;) values.push_back(value);
    for (const auto& [at, value] : changes) values.at(at) = value;
    std::string text;
    for (const std::string& value : values) text += value + "\n";
    return text;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    // The search resumes after the inserted text, so a replacement that contains what it replaces,
    // as "\n" to "\r\n", is not found again.
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

// A board with every cell taken, as the format allows.
std::string FullBoard() {
    // Game type 2, score 2147483647 (the largest int32), 81 balls and next colours 6, 5, 4.
    std::string text = "TollyraSave\n2\n2147483647\n81\n6\n5\n4\n";
    // Cells run from 80 down to 0, so each cell gets exactly one ball and the list is in reverse
    // board order; cell 80 gives column 8, row 8, colour 80 % 7 = 3.
    for (int32_t cell = CellCount - 1; cell >= 0; --cell)
        text += std::to_string(cell % 9) + "\n" + std::to_string(cell / 9) + "\n" + std::to_string(cell % 7) + "\n";
    return text;
}

class SaveGameTest : public StorageTest {
protected:
    // Every ball of the list is shown at rest on its cell, nothing else is.
    void ExpectDrawnAtRest() {
        // Cells are numbered row by row, so cell 13 is column 4, row 1; an empty cell must show a
        // default TShown.
        for (int32_t cell = 0; cell < CellCount; ++cell) {
            const int32_t index = FindBallAt(cell % 9, cell / 9);
            const TFakeScreen::TShown expected =
                index < 0 ? TFakeScreen::TShown{} : TFakeScreen::TShown{Balls[index]->Color, 0};
            EXPECT_EQ(Screen.Cells[cell], expected) << "cell " << cell;
        }
        for (int i = 0; i < 3; ++i) EXPECT_EQ(Screen.Previews[i], NextColors[i]);
        EXPECT_EQ(Screen.ShownScore, Score);
    }

    // The position as save file text, so two positions compare as strings, ball order included.
    std::string Position() { return FormatSavedGame(CaptureGame()); }
};

TEST_F(SaveGameTest, TheExampleIsWrittenAndReadBackExactly) {
    EmptyBoard(gtSquares);
    Score = 15;
    NextColors[0] = 3;
    NextColors[1] = 0;
    NextColors[2] = 6;
    Put(4, 4, 1);
    Put(0, 8, 5);
    // false writes tollyra.sav; true would write the step-back snapshot instead.
    ASSERT_TRUE(SaveGame(false));
    EXPECT_EQ(ReadText("tollyra.sav"), Example);
    EXPECT_EQ(Screen.Status[1], "Игра сохранена");

    // Read back over a running Lines game: the panel keeps naming Lines.
    QuickStart();
    // The panel is switched to Lines and a game is started and settled first, so the load has to
    // replace a different, running game.
    SetGameType(gtLines);
    QuickStart();
    ASSERT_TRUE(RunUntilIdle());
    ASSERT_TRUE(LoadGame(false));
    EXPECT_EQ(GameType, gtSquares);
    EXPECT_EQ(Score, 15);
    EXPECT_EQ(NextColors[0], 3);
    EXPECT_EQ(NextColors[1], 0);
    EXPECT_EQ(NextColors[2], 6);
    ASSERT_EQ(BallCount, 2);
    EXPECT_EQ(Balls[0]->X, 4);
    EXPECT_EQ(Balls[0]->Y, 4);
    EXPECT_EQ(Balls[0]->Color, 1);
    EXPECT_EQ(Balls[1]->X, 0);
    EXPECT_EQ(Balls[1]->Y, 8);
    EXPECT_EQ(Balls[1]->Color, 5);
    // 81 cells less the 2 loaded balls.
    EXPECT_EQ(FreeCount, 79);
    EXPECT_SOUND();
    ExpectDrawnAtRest();
    // The load changes GameType but not the name the panel shows.
    EXPECT_EQ(Screen.Status[0], "Линии");
    EXPECT_TRUE(Screen.Boxes.empty());
    // The balls appear at once, without a grow-in.
    for (int id = 0; id < TimerCount; ++id) EXPECT_FALSE(TimerOn(static_cast<TimerId>(id))) << id;
}

TEST_F(SaveGameTest, APlayedPositionComesBackInListOrder) {
    NewGame();
    ASSERT_TRUE(RunUntilIdle());
    // Choices 0, 7, 14 and so on up to 35 give six varied moves, each allowed to finish.
    for (unsigned move = 0; move < 6; ++move) {
        ASSERT_TRUE(MoveSomeBall(move * 7));
        ASSERT_TRUE(RunUntilIdle());
    }
    const std::string saved = Position();
    ASSERT_TRUE(SaveGame(false));
    QuickStart();
    ASSERT_TRUE(RunUntilIdle());
    // Guards the test: the load below must bring back something that QuickStart changed.
    ASSERT_NE(Position(), saved);

    ASSERT_TRUE(LoadGame(false));
    EXPECT_EQ(Position(), saved);
    EXPECT_SOUND();
    ExpectDrawnAtRest();
}

TEST_F(SaveGameTest, AnEmptyBoardIsSevenLines) {
    EmptyBoard(gtRegions);
    Score = 42;
    NextColors[2] = 6;
    ASSERT_TRUE(SaveGame(false));
    // Seven values: magic, game type 3, score 42, ball count 0 and the three next colours, with no
    // ball lines.
    EXPECT_EQ(ReadText("tollyra.sav"), "TollyraSave\n3\n42\n0\n0\n0\n6\n");

    // The load lands on a game StartBusyGame has set going, not on an empty one.
    StartBusyGame();
    ASSERT_TRUE(LoadGame(false));
    EXPECT_EQ(BallCount, 0);
    EXPECT_EQ(FreeCount, 81);
    EXPECT_EQ(Score, 42);
    EXPECT_SOUND();
    ExpectDrawnAtRest();
}

TEST_F(SaveGameTest, TheReaderAcceptsAnyWhiteSpaceAndIgnoresWhatFollows) {
    const struct {
        const char* Name;
        std::string Text;
        std::string Expected;
    } cases[] = {
        {"leading blank lines and blanks", "\n\n \t " + Example, Example},
        {"carriage returns", Replaced(Example, "\n", "\r\n"), Example},
        {"one line", Replaced(Example, "\n", " "), Example},
        {"junk after the last ball", Example + "9 9 9\nnot a number\n", Example},
        {"explicit plus sign", ExampleWith({{2, "+15"}}), Example},
        {"full board, highest score", FullBoard(), FullBoard()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case starts from a reset state, so a value left by the case before cannot make
        // Position() match.
        ResetGameState();
        Screen.Boxes.clear();
        WriteText("tollyra.sav", c.Text);
        EXPECT_TRUE(LoadGame(false));
        EXPECT_EQ(Position(), c.Expected);
        EXPECT_TRUE(Screen.Boxes.empty());
        ExpectDrawnAtRest();
    }
}

TEST_F(SaveGameTest, AnUnsoundFileIsRefusedAndTheGameGoesOn) {
    enum TKind { File, Missing, Fifo, Folder };
    const struct {
        const char* Name;
        std::string Text;
        TKind Kind = File;
    } cases[] = {
        {"magic in another letter case", ExampleWith({{0, "tollyraSave"}})},
        {"magic with more letters", ExampleWith({{0, "TollyraSaves"}})},
        {"variant 4", ExampleWith({{1, "4"}})},
        {"variant -1", ExampleWith({{1, "-1"}})},
        {"negative score", ExampleWith({{2, "-1"}})},
        {"score over 32 bits", ExampleWith({{2, "2147483648"}})},
        {"a long run of digits", ExampleWith({{2, "99999999999999999999999999"}})},
        {"ball count -1", ExampleWith({{3, "-1"}})},
        {"ball count 82", ExampleWith({{3, "82"}})},
        {"next colour 7", ExampleWith({{5, "7"}})},
        {"column 9", ExampleWith({{7, "9"}})},
        {"column -1", ExampleWith({{10, "-1"}})},
        {"row 9", ExampleWith({{8, "9"}})},
        {"row -1", ExampleWith({{11, "-1"}})},
        {"colour 7", ExampleWith({{12, "7"}})},
        {"colour -1", ExampleWith({{9, "-1"}})},
        {"two balls on one cell", ExampleWith({{10, "4"}, {11, "4"}})},
        {"a value that is no number", ExampleWith({{9, "1x"}})},
        {"ends inside the last ball", Example.substr(0, Example.size() - 2)},
        {"fewer balls than counted", ExampleWith({{3, "3"}})},
        {"only the magic", "TollyraSave\n"},
        {"empty file", ""},
        {"white space only", " \r\n\t\n"},
        {"binary junk in front", std::string("\0\xff\x13", 3) + Example},
        {"longer than any saved game", Example + std::string(2 << 20, ' ')},
        {"missing file", "", Missing},
        {"a FIFO where the file belongs", "", Fifo},
        {"a folder where the file belongs", "", Folder},
    };
    // Junk after the last ball is accepted by the test before, so the case of 2 << 20 = 2097152
    // trailing spaces is refused for its length alone. "ends inside the last ball" drops "5\n",
    // leaving the last ball with a column and a row only.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // remove_all, because the case before may have left a folder under that name.
        std::filesystem::remove_all("tollyra.sav");
        if (c.Kind == File) WriteText("tollyra.sav", c.Text);
        // A FIFO case is skipped where MakeFifo fails.
        if (c.Kind == Fifo && !MakeFifo("tollyra.sav")) continue;
        if (c.Kind == Folder) std::filesystem::create_directory("tollyra.sav");
        ResetGameState();
        StartBusyGame();
        Screen.Boxes.clear();
        // Taken after the busy game is set up, so equality below shows the refused load changed
        // nothing on screen.
        const TGameView before = TGameView::Of(Screen);

        EXPECT_FALSE(LoadGame(false));
        EXPECT_EQ(TGameView::Of(Screen), before);
        EXPECT_EQ(Screen.Boxes, std::vector<std::string>{"Ошибка при загрузке игры!|Ошибка"});
        // The turn under way carries on undisturbed.
        Run(1000);
        EXPECT_SOUND();
    }
}

TEST_F(SaveGameTest, StepBackAfterAMoveRestoresThePositionBeforeIt) {
    NewGame();
    ASSERT_TRUE(RunUntilIdle());
    ASSERT_TRUE(MoveSomeBall());
    ASSERT_TRUE(RunUntilIdle());
    ASSERT_TRUE(MoveSomeBall(5));
    EXPECT_TRUE(Screen.BackEnabled);
    // The snapshot is on disk as soon as the move is accepted and holds the position before it,
    // taken here while the walk has not begun.
    const std::string snapshot = *ReadText("~tollyra.sav");
    ASSERT_TRUE(RunUntilIdle());
    const std::string after = Position();
    ASSERT_NE(after, snapshot);

    // true reads ~tollyra.sav; a successful step back turns the command off.
    ASSERT_TRUE(LoadGame(true));
    EXPECT_EQ(Position(), snapshot);
    EXPECT_FALSE(Screen.BackEnabled);
    EXPECT_SOUND();
    ExpectDrawnAtRest();
    // The snapshot stays on disk for the next move to overwrite.
    EXPECT_EQ(ReadText("~tollyra.sav"), snapshot);
}

// Ball at (0, 0) is sent to (8, 8); three ticks of 50 leave it mid-walk with moveTimer running.
TEST_F(SaveGameTest, StepBackDuringTheWalkEndsTheTurn) {
    EmptyBoard();
    Put(0, 0, 3);
    Put(5, 5, 4);
    NextColors[0] = 1;
    const std::string before = Position();
    Click(0, 0);
    Click(8, 8);
    Run(3 * 50);
    ASSERT_TRUE(TimerOn(TimerId::moveTimer));

    // The step back also drops the selection and stops the walk's timers.
    ASSERT_TRUE(LoadGame(true));
    EXPECT_EQ(Position(), before);
    EXPECT_EQ(SelectedBall, -1);
    EXPECT_TRUE(RunUntilIdle());
    // No walk, scan or spawn of the abandoned move follows.
    EXPECT_EQ(Position(), before);
    EXPECT_SOUND();
}

TEST_F(SaveGameTest, ALoadKeepsAPendingStepBackToTheGameBeforeIt) {
    TSavedGame other;
    other.GameType = gtRegions;
    other.Score = 99;
    // Each ball is given as column, row, colour, the same order as the file.
    other.Balls = {{1, 2, 3}, {8, 0, 6}};
    WriteText("tollyra.sav", FormatSavedGame(other));

    NewGame();
    ASSERT_TRUE(RunUntilIdle());
    const std::string beforeMove = Position();
    ASSERT_TRUE(MoveSomeBall());
    ASSERT_TRUE(RunUntilIdle());

    // Loading a saved game leaves the snapshot file and the enabled step back alone.
    ASSERT_TRUE(LoadGame(false));
    EXPECT_EQ(Position(), FormatSavedGame(other));
    EXPECT_EQ(GameType, gtRegions);
    EXPECT_EQ(Screen.Status[0], "Линии");
    EXPECT_TRUE(Screen.BackEnabled);

    ASSERT_TRUE(LoadGame(true));
    EXPECT_EQ(Position(), beforeMove);
    // The snapshot carries its own game type, so the step back returns to Lines.
    EXPECT_EQ(GameType, gtLines);
    EXPECT_FALSE(Screen.BackEnabled);
}

TEST_F(SaveGameTest, AFailedStepBackKeepsTheGameAndDisablesTheCommand) {
    NewGame();
    ASSERT_TRUE(RunUntilIdle());
    ASSERT_TRUE(MoveSomeBall());
    ASSERT_TRUE(RunUntilIdle());
    // Without its file, the step back must fail.
    ASSERT_TRUE(std::filesystem::remove("~tollyra.sav"));
    TGameView expected = TGameView::Of(Screen);
    // The only change the failed step back may make on screen.
    expected.BackEnabled = false;

    EXPECT_FALSE(LoadGame(true));
    EXPECT_EQ(TGameView::Of(Screen), expected);
    EXPECT_EQ(Screen.Boxes, std::vector<std::string>{"Ошибка при загрузке игры!|Ошибка"});
}

TEST_F(SaveGameTest, BallsThatAreVanishingAreNotSaved) {
    EmptyBoard();
    // Four balls of colour 2 on row 0; the ball from (4, 5) completes a row of five at (4, 0).
    for (int32_t x = 0; x < 4; ++x) Put(x, 0, 2);
    Put(4, 5, 2);
    Put(8, 8, 1);
    Click(4, 5);
    Click(4, 0);
    // At most 20 ticks of 50 to reach the vanishing; the five balls are still counted while they
    // fade.
    for (int step = 0; step < 20 && !TimerOn(TimerId::disappearTimer); ++step) Run(50);
    ASSERT_TRUE(TimerOn(TimerId::disappearTimer));
    ASSERT_EQ(BallCount, 6);

    ASSERT_TRUE(SaveGame(false));
    ASSERT_TRUE(LoadGame(false));
    // The line scored once; only the ball outside it comes back.
    EXPECT_EQ(Position(), "TollyraSave\n0\n6\n1\n0\n0\n0\n8\n8\n1\n");
    EXPECT_SOUND();
}

}  // namespace
