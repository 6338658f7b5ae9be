// Writes that fail part way, as on a full disk: the player is told, nothing
// claims success, and the file written before stays whole.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/GameState.h"
#include "platform/posix/FileSizeLimit.h"
#include "tests/storage/StorageTest.h"

namespace {

// The saved game already on disk before each test; a failed save must leave it byte for byte as
// here.
const std::string OldSave = "TollyraSave\n2\n77\n1\n1\n2\n3\n4\n5\n6\n";

class WriteFailureTest : public StorageTest {};

// With the size limit in force SaveGame returns false, the box is shown, the status line keeps its
// text and the old save stays whole.
TEST_F(WriteFailureTest, TheSavedGameIsReportedAndTheOldOneKept) {
    WriteText("tollyra.sav", OldSave);
    NewGame();
    ASSERT_TRUE(RunUntilIdle());
    // Set beforehand so that a failed save can be seen not to overwrite the status with a success
    // message.
    Screen.SetStatus(1, "Wrong move!");
    {
        // Scoped so the limit ends before the checks read the files.
        TFileSizeLimit full;
        EXPECT_FALSE(SaveGame(false));
    }
    EXPECT_EQ(Screen.Boxes, std::vector<std::string>{"Не удалось сохранить игру!|Ошибка"});
    EXPECT_EQ(Screen.Status[1], "Wrong move!");
    EXPECT_EQ(ReadText("tollyra.sav"), OldSave);
    // Only the save in the folder: nothing the failed write made is left beside it.
    EXPECT_EQ(Files(), std::set<std::string>{"tollyra.sav"});
}

TEST_F(WriteFailureTest, AFolderInTheWayOfTheSavedGameIsReported) {
    // A folder with something in it cannot be replaced by a file, so this save fails without any
    // size limit.
    std::filesystem::create_directories("tollyra.sav/inside");
    NewGame();
    EXPECT_FALSE(SaveGame(false));
    EXPECT_EQ(Screen.Boxes, std::vector<std::string>{"Не удалось сохранить игру!|Ошибка"});
    EXPECT_NE(Screen.Status[1], "Игра сохранена");
    EXPECT_TRUE(std::filesystem::is_directory("tollyra.sav/inside"));
    EXPECT_EQ(Files(), std::set<std::string>{"tollyra.sav"});
}

TEST_F(WriteFailureTest, AMoveWhoseSnapshotFailsOffersNoStepBack) {
    NewGame();
    ASSERT_TRUE(RunUntilIdle());
    ASSERT_TRUE(MoveSomeBall());
    ASSERT_TRUE(RunUntilIdle());
    // Kept to show that the failed snapshot write leaves the earlier one as it was.
    const std::string older = *ReadText("~tollyra.sav");
    ASSERT_TRUE(Screen.BackEnabled);
    {
        TFileSizeLimit full;
        ASSERT_TRUE(MoveSomeBall(3));
    }
    // The snapshot on disk belongs to the move before; stepping back to it
    // would take back two moves.
    EXPECT_FALSE(Screen.BackEnabled);
    EXPECT_EQ(Screen.Boxes, std::vector<std::string>{"Не удалось записать ход для отмены: шаг назад недоступен.|Ошибка"});
    EXPECT_EQ(ReadText("~tollyra.sav"), older);
    EXPECT_EQ(Files(), std::set<std::string>{"~tollyra.sav"});
    // The move itself goes on.
    EXPECT_TRUE(TimerOn(TimerId::moveTimer));
    EXPECT_TRUE(RunUntilIdle());
    EXPECT_SOUND();
}

TEST_F(WriteFailureTest, TheLeaderTableIsReportedAndTheNewEntryStaysInMemory) {
    LeaderName[gtSquares][0] = "Old";
    LeaderScore[gtSquares][0] = 50;
    // Writes a table first so there is an old file for the failed write to keep.
    ASSERT_TRUE(SaveLeaders());
    const std::string old = *ReadText("Leaders.tbl");
    GameType = gtSquares;
    Score = 60;
    Screen.PromptAnswers = {"New"};
    {
        TFileSizeLimit full;
        RecordResult();
    }
    EXPECT_EQ(Screen.Boxes, std::vector<std::string>{"Не удалось сохранить таблицу лидеров|Ошибка"});
    // Score 60 beats the old 50, so New ranks first and Old moves down one, in memory only.
    EXPECT_EQ(LeaderName[gtSquares][0], "New");
    EXPECT_EQ(LeaderName[gtSquares][1], "Old");
    EXPECT_EQ(Screen.LeadersShown, 1);
    EXPECT_EQ(ReadText("Leaders.tbl"), old);
    EXPECT_EQ(Files(), std::set<std::string>{"Leaders.tbl"});
    EXPECT_EQ(BallCount, 3);
}

}  // namespace
