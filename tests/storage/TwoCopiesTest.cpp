// Two copies of the game working in one folder: neither may erase the leader
// entries the other recorded, nor step back into the other's game.
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "engine/GameState.h"
#include "tests/storage/StorageTest.h"

namespace {

// One place per line, "name score", for the whole file.
std::string Table(const std::vector<std::string> (&variants)[VariantCount]) {
    std::string text = "TollyraLeaders\n";
    for (int v = 0; v < VariantCount; ++v) {
        text += std::to_string(v) + "\n";
        for (int p = 0; p < LeaderPlaces; ++p) {
            const std::string place = p < static_cast<int>(variants[v].size()) ? variants[v][p] : "# 0";
            text += place.substr(0, place.rfind(' ')) + "\n" + place.substr(place.rfind(' ') + 1) + "\n";
        }
    }
    return text;
}

class TwoCopiesTest : public StorageTest {
protected:
    // The game ends with score in variant type and the player enters name.
    void EndGame(int32_t type, int32_t score, const std::string& name) {
        GameType = type;
        Score = score;
        Screen.PromptAnswers = {name};
        RecordResult();
    }

    // Runs a game end in another copy of the game: a child process with its
    // own memory, started from the same state as this one, in the same folder.
    void EndGameInOtherCopy(int32_t type, int32_t score, const std::string& name) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            EndGame(type, score, name);
            ::_exit(Screen.Boxes.empty() ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
};

TEST_F(TwoCopiesTest, AGameEndKeepsTheEntriesAnotherCopyRecorded) {
    const struct {
        const char* Case;
        std::vector<std::string> Start[VariantCount];
        int32_t OtherType, OtherScore;
        int32_t OwnType, OwnScore;
        std::vector<std::string> Expected[VariantCount];
        int Prompts;
    } cases[] = {
        {"another variant", {}, gtLines, 102, gtRegions, 40,
         {{"CaptainNemo# 102"}, {}, {}, {"Second# 40"}}, 1},
        {"the same variant, a lower score", {{"A# 50", "B# 30"}}, gtLines, 102, gtLines, 40,
         {{"CaptainNemo# 102", "A# 50", "Second# 40", "B# 30"}}, 1},
        {"the same variant, a higher score", {{"A# 50"}}, gtLines, 60, gtLines, 70,
         {{"Second# 70", "CaptainNemo# 60", "A# 50"}}, 1},
        {"the other copy took the last place",
         {{}, {"A# 90", "B# 80", "C# 70", "D# 60", "E# 50"}}, gtSquares, 100, gtSquares, 55,
         {{}, {"Captain Nemo# 100", "A# 90", "B# 80", "C# 70", "D# 60"}}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        ResetLeaders();
        Screen.Prompts.clear();
        Screen.LeadersShown = 0;
        WriteText("Leaders.tbl", Table(c.Start));
        // Both copies read the table at their start.
        LoadLeaders();
        EndGameInOtherCopy(c.OtherType, c.OtherScore, "Captain Nemo");

        EndGame(c.OwnType, c.OwnScore, "Second");
        EXPECT_EQ(ReadText("Leaders.tbl"), Table(c.Expected));
        EXPECT_EQ(Screen.Prompts.size(), static_cast<std::size_t>(c.Prompts));
        // The window shows the table as the file has it, whether or not the
        // result still found a place there.
        EXPECT_EQ(Screen.LeadersShown, 1);
        EXPECT_TRUE(Screen.Boxes.empty());
    }
}

TEST_F(TwoCopiesTest, ASingleCopyKeepsItsNamesAsEnteredUntilTheNextStart) {
    LoadLeaders();
    Screen.Boxes.clear();
    EndGame(gtLines, 20, "Captain Nemo");
    EndGame(gtLines, 10, "Second Player");

    EXPECT_EQ(LeaderName[gtLines][0], "Captain Nemo");
    EXPECT_EQ(LeaderName[gtLines][1], "Second Player");
    EXPECT_EQ(ReadText("Leaders.tbl"), Table({{"Captain Nemo# 20", "Second Player# 10"}}));
}

TEST_F(TwoCopiesTest, AStepBackIntoAnotherGamesSnapshotIsRefused) {
    NewGame();
    ASSERT_TRUE(RunUntilIdle());
    ASSERT_TRUE(MoveSomeBall());
    ASSERT_TRUE(RunUntilIdle());
    ASSERT_TRUE(Screen.BackEnabled);
    const std::string own = *ReadText("~tollyra.sav");

    // Another copy's move writes its own snapshot, sound but of another game.
    TSavedGame other;
    other.GameType = gtRegions;
    other.Score = 77;
    other.Balls = {{4, 4, 2}};
    for (const std::string& replaced : {FormatSavedGame(other), own + "\n"}) {
        SCOPED_TRACE(replaced);
        WriteText("~tollyra.sav", replaced);
        Screen.Boxes.clear();
        Screen.SetBackEnabled(true);
        TGameView expected = TGameView::Of(Screen);
        expected.BackEnabled = false;

        EXPECT_FALSE(LoadGame(true));
        EXPECT_EQ(TGameView::Of(Screen), expected);
        EXPECT_EQ(Screen.Boxes, std::vector<std::string>{"Ошибка при загрузке игры!|Ошибка"});
    }

    // The snapshot as this copy wrote it is still taken.
    WriteText("~tollyra.sav", own);
    EXPECT_TRUE(LoadGame(true));
    EXPECT_EQ(FormatSavedGame(CaptureGame()), own);
}

}  // namespace
