// Two copies of the game working in one folder: neither may erase the leader
// entries the other recorded, nor step back into the other's game.
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <optional>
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

// Two copies end many games at the same moments, in lock step, each in its
// folder. Every result is higher than all before it, so each one's entry must
// still be in the table once both have written; a write that did not take in
// the other's entry loses it.
TEST_F(TwoCopiesTest, ManyGameEndsAtOnceLoseNoEntry) {
    constexpr int Rounds = 400;
    const struct {
        const char* Case;
        std::string Folders[2];
        std::string Table;
    } cases[] = {
        {"one folder", {".", "."}, "Leaders.tbl"},
        // The lock must be the real table's, not each link's.
        {"two folders linking one table", {"first", "second"}, "shared/Leaders.tbl"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        for (const std::string& folder : c.Folders) {
            std::filesystem::create_directories(folder);
            if (folder != ".") std::filesystem::create_symlink("../" + c.Table, folder + "/Leaders.tbl");
        }
        if (c.Table.find('/') != std::string::npos)
            std::filesystem::create_directories(std::filesystem::path(c.Table).parent_path());
        int toFirst[2], toSecond[2];
        ASSERT_EQ(::pipe(toFirst), 0);
        ASSERT_EQ(::pipe(toSecond), 0);

        // Each copy records Rounds results; 0 when none of its entries was
        // lost, 1 when the other copy lost one, 2 when a write failed or the
        // other copy left.
        const auto copy = [&](int self, int inbox, int outbox) -> int {
            // Both copies pass this point before either goes on.
            const auto meet = [&] {
                char byte = 0;
                return ::write(outbox, &byte, 1) == 1 && ::read(inbox, &byte, 1) == 1;
            };
            if (::chdir(c.Folders[self].c_str()) != 0) return 2;
            ResetLeaders();
            Screen.Boxes.clear();
            for (int round = 0; round < Rounds; ++round) {
                if (!meet()) return 2;
                const int32_t score = 10 + 2 * round + self;
                EndGame(gtCrosses, score, "Copy" + std::to_string(self));
                if (!Screen.Boxes.empty()) return 2;
                if (!meet()) return 2;
                const std::optional<std::string> text = ReadText("Leaders.tbl");
                if (!text || text->find("Copy" + std::to_string(self) + "#\n" + std::to_string(score) + "\n") ==
                                 std::string::npos)
                    return 1;
            }
            return 0;
        };
        pid_t children[2];
        for (int self = 0; self < 2; ++self) {
            children[self] = ::fork();
            ASSERT_GE(children[self], 0);
            if (children[self] == 0) {
                const int inbox = self == 0 ? toFirst[0] : toSecond[0];
                const int outbox = self == 0 ? toSecond[1] : toFirst[1];
                // A copy that ends must end the other's wait, not hang or kill it.
                std::signal(SIGPIPE, SIG_IGN);
                for (const int end : {toFirst[0], toFirst[1], toSecond[0], toSecond[1]})
                    if (end != inbox && end != outbox) ::close(end);
                ::_exit(copy(self, inbox, outbox));
            }
        }
        for (const int end : {toFirst[0], toFirst[1], toSecond[0], toSecond[1]}) ::close(end);
        for (const pid_t child : children) {
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
                << "exit " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1) << " (1: an entry was lost)";
        }
        std::vector<std::string> best;
        for (int32_t score = 10 + 2 * Rounds - 1; best.size() < LeaderPlaces; --score)
            best.push_back("Copy" + std::to_string(score % 2) + "# " + std::to_string(score));
        EXPECT_EQ(ReadText(c.Table), Table({{}, {}, best}));
        for (const std::string& folder : c.Folders) {
            if (folder != ".") {
                EXPECT_TRUE(std::filesystem::is_symlink(folder + "/Leaders.tbl"));
            }
        }
        std::filesystem::remove(c.Table);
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
