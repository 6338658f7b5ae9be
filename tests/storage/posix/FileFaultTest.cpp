// Every write of the game failing in turn, in each of the ways a folder can
// refuse it: the player is told, what was on disk stays as it was, and the
// game goes on.
#include <filesystem>
#include <memory>
#include <string>

#include "engine/GameState.h"
#include "platform/posix/FileSizeLimit.h"
#include "tests/storage/StorageTest.h"

namespace {

enum class TFault { FolderGone, DiskFull, FolderInTheWay };

struct TCase {
    TPlayerFile write;
    TFault fault;
};

class FileFaultTest : public StorageTest, public ::testing::WithParamInterface<TCase> {
protected:
    const std::string Old = "what was there before\n";

    // Sets the fault up; returns what keeps it in force while it lives.
    std::unique_ptr<TFileSizeLimit> Inject(TFault fault, const char* file) {
        switch (fault) {
            case TFault::FolderGone:
                // The working folder is deleted under the running game.
                std::filesystem::create_directory("gone");
                std::filesystem::current_path("gone");
                std::filesystem::remove(WorkDir / "gone");
                return nullptr;
            case TFault::DiskFull:
                WriteText(file, Old);
                return std::make_unique<TFileSizeLimit>();
            case TFault::FolderInTheWay:
                std::filesystem::create_directories(std::string(file) + "/kept");
                return nullptr;
        }
        return nullptr;
    }

    // The write under test, done as the player would bring it about.
    void Provoke(TPlayerFile write) {
        switch (write) {
            case TPlayerFile::SavedGame: SaveGame(false); break;
            case TPlayerFile::Snapshot: ASSERT_TRUE(MoveSomeBall()); break;
            case TPlayerFile::LeaderTable:
                Score = 30;
                Screen.PromptAnswers = {"Ann"};
                RecordResult();
                break;
        }
    }
};

TEST_P(FileFaultTest, ThePlayerIsToldTheOldFileStaysAndTheGameGoesOn) {
    const auto [write, fault] = GetParam();
    const char* file = NameOf(write);
    NewGame();
    ASSERT_TRUE(RunUntilIdle());
    {
        const auto limit = Inject(fault, file);
        Provoke(write);
    }
    EXPECT_EQ(Screen.Boxes, std::vector<std::string>{FailureBoxOf(write)});
    EXPECT_NE(Screen.Status[1], "Игра сохранена");
    if (write == TPlayerFile::Snapshot) {
        EXPECT_FALSE(Screen.BackEnabled);
    }
    if (write == TPlayerFile::LeaderTable) {
        EXPECT_EQ(LeaderName[gtLines][0], "Ann") << "the entry is kept in memory";
    }
    switch (fault) {
        case TFault::FolderGone: EXPECT_FALSE(std::filesystem::exists(WorkDir / "gone")); break;
        case TFault::DiskFull: EXPECT_EQ(ReadText(file), Old); break;
        case TFault::FolderInTheWay: EXPECT_TRUE(std::filesystem::is_directory(std::string(file) + "/kept")); break;
    }
    if (write == TPlayerFile::LeaderTable && fault == TFault::DiskFull) {
        // What stood there is no table: it is kept aside as well.
        EXPECT_EQ(ReadText("Leaders.tbl.bad"), Old);
        EXPECT_EQ(Files(), (std::set<std::string>{file, "Leaders.tbl.bad"})) << "a temporary file was left";
    } else if (fault != TFault::FolderGone) {
        EXPECT_EQ(Files(), std::set<std::string>{file}) << "a temporary file was left";
    }

    // The game goes on: the turn settles and the next move is taken.
    EXPECT_TRUE(RunUntilIdle());
    EXPECT_SOUND();
    ASSERT_TRUE(MoveSomeBall(1));
    EXPECT_TRUE(TimerOn(TimerId::moveTimer));
    EXPECT_TRUE(RunUntilIdle());
    EXPECT_SOUND();
}

std::string CaseName(const ::testing::TestParamInfo<TCase>& info) {
    static const char* const writes[] = {"SavedGame", "Snapshot", "LeaderTable"};
    static const char* const faults[] = {"FolderGone", "DiskFull", "FolderInTheWay"};
    return std::string(writes[static_cast<int>(info.param.write)]) + "_" + faults[static_cast<int>(info.param.fault)];
}

INSTANTIATE_TEST_SUITE_P(EveryWriteEveryFault, FileFaultTest,
                         ::testing::Values(TCase{TPlayerFile::SavedGame, TFault::FolderGone},
                                           TCase{TPlayerFile::SavedGame, TFault::DiskFull},
                                           TCase{TPlayerFile::SavedGame, TFault::FolderInTheWay},
                                           TCase{TPlayerFile::Snapshot, TFault::FolderGone},
                                           TCase{TPlayerFile::Snapshot, TFault::DiskFull},
                                           TCase{TPlayerFile::Snapshot, TFault::FolderInTheWay},
                                           TCase{TPlayerFile::LeaderTable, TFault::FolderGone},
                                           TCase{TPlayerFile::LeaderTable, TFault::DiskFull},
                                           TCase{TPlayerFile::LeaderTable, TFault::FolderInTheWay}),
                         CaseName);

}  // namespace
