// Every write of the game failing in turn, in each of the ways a folder can
// refuse it: the player is told, what was on disk stays as it was, and the
// game goes on.
#include <filesystem>
#include <memory>
#include <string>

#include "engine/GameState.h"
#include "tests/storage/FileSizeLimit.h"
#include "tests/storage/StorageTest.h"

namespace {

// The three writes the game makes that a folder can refuse; FileOf maps each to the file it goes
// to and BoxOf to the message the player must then see.
enum class TWrite { SavedGame, Snapshot, LeaderTable };
// FolderGone removes the working folder under the game, DiskFull keeps a size limit in force over
// a file that already holds Old, and FolderInTheWay puts a folder with something inside it where
// the file should go.
enum class TFault { FolderGone, DiskFull, FolderInTheWay };

// One write paired with one fault; the test unpacks it with a structured binding, and CaseName
// builds the test's name from it.
struct TCase {
    TWrite write;
    TFault fault;
};

// The names are relative, so they resolve against the current folder, which is what FolderGone
// takes away.
const char* FileOf(TWrite write) {
    switch (write) {
        case TWrite::SavedGame: return "tollyra.sav";
        case TWrite::Snapshot: return "~tollyra.sav";
        case TWrite::LeaderTable: return "Leaders.tbl";
    }
    return "";
}

// Each entry is compared whole with what Screen.Boxes holds, so any change to the game's wording
// must be made here too.
const char* BoxOf(TWrite write) {
    switch (write) {
        case TWrite::SavedGame: return "Не удалось сохранить игру!|Ошибка";
        case TWrite::Snapshot: return "Не удалось записать ход для отмены: шаг назад недоступен.|Ошибка";
        case TWrite::LeaderTable: return "Не удалось сохранить таблицу лидеров|Ошибка";
    }
    return "";
}

class FileFaultTest : public StorageTest, public ::testing::WithParamInterface<TCase> {
protected:
    // Written before the write only in the DiskFull case, so the test can check afterwards that
    // the refused write left these bytes untouched.
    const std::string Old = "what was there before\n";

    // Sets the fault up; returns what keeps it in force while it lives.
    std::unique_ptr<TFileSizeLimit> Inject(TFault fault, const char* file) {
        switch (fault) {
            // Entering the new folder and then deleting it leaves the process in a folder that no
            // longer exists, so every relative write fails; nothing has to be kept alive, hence
            // nullptr.
            case TFault::FolderGone:
                // The working folder is deleted under the running game.
                std::filesystem::create_directory("gone");
                std::filesystem::current_path("gone");
                std::filesystem::remove(WorkDir / "gone");
                return nullptr;
            case TFault::DiskFull:
                WriteText(file, Old);
                return std::make_unique<TFileSizeLimit>();
            // The inner folder makes the way in non-empty, and the checks afterwards show that the
            // write neither removed nor replaced it.
            case TFault::FolderInTheWay:
                std::filesystem::create_directories(std::string(file) + "/kept");
                return nullptr;
        }
        return nullptr;
    }

    // The write under test, done as the player would bring it about.
    void Provoke(TWrite write) {
        switch (write) {
            case TWrite::SavedGame: SaveGame(false); break;
            case TWrite::Snapshot: ASSERT_TRUE(MoveSomeBall()); break;
            // A nonzero score earns the first place of the empty table, so RecordResult asks for a
            // name and then writes Leaders.tbl.
            case TWrite::LeaderTable:
                Score = 30;
                Screen.PromptAnswers = {"Ann"};
                RecordResult();
                break;
        }
    }
};

TEST_P(FileFaultTest, ThePlayerIsToldTheOldFileStaysAndTheGameGoesOn) {
    const auto [write, fault] = GetParam();
    const char* file = FileOf(write);
    NewGame();
    ASSERT_TRUE(RunUntilIdle());
    {
        const auto limit = Inject(fault, file);
        Provoke(write);
    }
    EXPECT_EQ(Screen.Boxes, std::vector<std::string>{BoxOf(write)});
    EXPECT_NE(Screen.Status[1], "Игра сохранена");
    if (write == TWrite::Snapshot) {
        // A failed snapshot must also switch off the step back, since there is nothing to undo to.
        EXPECT_FALSE(Screen.BackEnabled);
    }
    if (write == TWrite::LeaderTable) {
        // The player's entry stays in the table in memory even though the file could not be
        // written.
        EXPECT_EQ(LeaderName[gtLines][0], "Ann") << "the entry is kept in memory";
    }
    switch (fault) {
        case TFault::FolderGone: EXPECT_FALSE(std::filesystem::exists(WorkDir / "gone")); break;
        case TFault::DiskFull: EXPECT_EQ(ReadText(file), Old); break;
        case TFault::FolderInTheWay: EXPECT_TRUE(std::filesystem::is_directory(std::string(file) + "/kept")); break;
    }
    // Apart from the target, nothing may remain in the folder listing; the check is left out for
    // FolderGone, whose folder is gone.
    if (fault != TFault::FolderGone) {
        EXPECT_EQ(Files(), std::set<std::string>{file}) << "a temporary file was left";
    }

    // The game goes on: the turn settles and the next move is taken.
    EXPECT_TRUE(RunUntilIdle());
    EXPECT_SOUND();
    // A second move must still be taken after the failure, which the running move timer shows.
    ASSERT_TRUE(MoveSomeBall(1));
    EXPECT_TRUE(TimerOn(TimerId::moveTimer));
    EXPECT_TRUE(RunUntilIdle());
    EXPECT_SOUND();
}

// The arrays are indexed by the enum's underlying value, so their order must follow the
// declaration order of TWrite and TFault; a case comes out as, for example, Snapshot_DiskFull.
std::string CaseName(const ::testing::TestParamInfo<TCase>& info) {
    static const char* const writes[] = {"SavedGame", "Snapshot", "LeaderTable"};
    static const char* const faults[] = {"FolderGone", "DiskFull", "FolderInTheWay"};
    return std::string(writes[static_cast<int>(info.param.write)]) + "_" + faults[static_cast<int>(info.param.fault)];
}

// All nine pairs of write and fault, listed one by one.
INSTANTIATE_TEST_SUITE_P(EveryWriteEveryFault, FileFaultTest,
                         ::testing::Values(TCase{TWrite::SavedGame, TFault::FolderGone},
                                           TCase{TWrite::SavedGame, TFault::DiskFull},
                                           TCase{TWrite::SavedGame, TFault::FolderInTheWay},
                                           TCase{TWrite::Snapshot, TFault::FolderGone},
                                           TCase{TWrite::Snapshot, TFault::DiskFull},
                                           TCase{TWrite::Snapshot, TFault::FolderInTheWay},
                                           TCase{TWrite::LeaderTable, TFault::FolderGone},
                                           TCase{TWrite::LeaderTable, TFault::DiskFull},
                                           TCase{TWrite::LeaderTable, TFault::FolderInTheWay}),
                         CaseName);

}  // namespace
