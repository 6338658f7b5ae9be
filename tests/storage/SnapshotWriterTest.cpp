// The undo snapshot written beside the window's thread: moves never wait for
// it, a newer snapshot replaces a waiting one, the step back stays exact, a
// failed write is told in the window's thread in its place among the boxes,
// and closing waits for the last snapshot. The write is held or failed on
// purpose by a gate the test opens; nothing waits on the wall clock.
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/GameState.h"
#include "engine/Spawn.h"
#include "storage/BackgroundWriter.h"
#include "tests/storage/StorageTest.h"
#include "tests/support/SnapshotGate.h"

namespace {

using namespace std::chrono_literals;

// Generous: only a fault in the writer waits this long.
constexpr auto Forever = std::chrono::milliseconds(60'000);

const std::string LostBox = "Не удалось записать ход для отмены: шаг назад недоступен.|Ошибка";
const std::string LoadBox = "Ошибка при загрузке игры!|Ошибка";

class SnapshotWriterTest : public StorageTest {
protected:
    void SetUp() override {
        StorageTest::SetUp();
        WriteFilesInBackground(true);
        SetSnapshotWriteForTests([this](const std::string& text) { return Gate.Write(text); });
    }

    void TearDown() override {
        Gate.Open();
        StorageTest::TearDown();
    }

    static std::string Position() { return FormatSavedGame(CaptureGame()); }

    // A new game whose balls have grown in.
    void StartGame() {
        QuickStart();
        ASSERT_TRUE(RunUntilIdle());
    }

    // Makes a move; answers the position it takes back to.
    std::string MoveFrom(unsigned choice = 0) {
        const std::string before = Position();
        EXPECT_TRUE(MoveSomeBall(choice));
        EXPECT_TRUE(TimerOn(TimerId::moveTimer)) << "the move was refused";
        return before;
    }

    // 78 balls in which no two neighbours share a colour, and three free
    // cells at the bottom right: the ball at (5, 8) steps right, and the
    // spawn that follows ends the game.
    void BoardOneMoveFromTheEnd() {
        ClearBalls();
        EmptyBoard();
        for (int32_t y = 0; y < BoardSize; ++y)
            for (int32_t x = 0; x < BoardSize; ++x)
                if (y < 8 || x < 6) Put(x, y, (x + 2 * y) % ColorCount);
        Score = 0;
    }

    TSnapshotGate Gate;
};

TEST_F(SnapshotWriterTest, TheGameGoesOnWhileAWriteHangsAndANewerSnapshotReplacesAWaitingOne) {
    StartGame();
    const std::string first = MoveFrom();
    Gate.WaitStarted(1);
    EXPECT_TRUE(Screen.BackEnabled);
    // The walk, the scan, the spawn and the grow-in all run, and the board
    // takes the next moves, while the first write hangs.
    ASSERT_TRUE(RunUntilIdle());
    MoveFrom(3);
    ASSERT_TRUE(RunUntilIdle());
    const std::string third = MoveFrom(5);
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_TRUE(Screen.BackEnabled);
    EXPECT_TRUE(Screen.Boxes.empty());
    EXPECT_SOUND();
    EXPECT_FALSE(FinishFileWrites(0ms));
    EXPECT_EQ(Gate.Texts(), std::vector<std::string>{first});

    Gate.Open();
    ASSERT_TRUE(FinishFileWrites(Forever));
    // The second snapshot waited and was replaced by the third unwritten.
    EXPECT_EQ(Gate.Texts(), (std::vector<std::string>{first, third}));
    EXPECT_EQ(ReadText("~tollyra.sav"), third);
    EXPECT_EQ(Files(), std::set<std::string>{"~tollyra.sav"});
    Run(1000);
    EXPECT_TRUE(Screen.Boxes.empty());
    EXPECT_TRUE(Screen.BackEnabled);
}

// The saved game and the snapshot are written by two writers at once: each
// file whole, nothing left beside them.
TEST_F(SnapshotWriterTest, TheSavedGameAndASnapshotAreWrittenAtOnce) {
    StartGame();
    Gate.Open();
    const std::string snapshot = MoveFrom();
    Run(50);
    const std::string saved = Position();
    ASSERT_TRUE(SaveGame(false));
    ASSERT_TRUE(FinishFileWrites(Forever));
    EXPECT_EQ(ReadText("~tollyra.sav"), snapshot);
    EXPECT_EQ(ReadText("tollyra.sav"), saved);
    EXPECT_EQ(Files(), (std::set<std::string>{"tollyra.sav", "~tollyra.sav"}));
}

// "Сохранить" goes to its own writer: the player hears how it went once it
// is on disk, once, and a load right after it loads what was just saved.
TEST_F(SnapshotWriterTest, TheSavedGameIsToldOnceWrittenAndALoadRightAfterItLoadsIt) {
    StartGame();
    Gate.Open();
    Screen.Status[1].clear();
    const std::string saved = Position();
    ASSERT_TRUE(SaveGame(false));
    ASSERT_TRUE(FinishFileWrites(Forever));
    CheckFileWrites();
    EXPECT_EQ(Screen.Status[1], "Игра сохранена");
    EXPECT_EQ(ReadText("tollyra.sav"), saved);

    MoveFrom();
    ASSERT_TRUE(RunUntilIdle());
    const std::string newer = Position();
    ASSERT_TRUE(SaveGame(false));
    MoveFrom(2);
    ASSERT_TRUE(RunUntilIdle());
    ASSERT_TRUE(LoadGame(false));
    EXPECT_EQ(Position(), newer);

    // A save that fails is told with the box, once, whether the writer ended
    // before the command returned or later.
    ASSERT_TRUE(FinishFileWrites(Forever));
    std::filesystem::remove("tollyra.sav");
    std::filesystem::create_directory("tollyra.sav");
    Screen.Status[1].clear();
    SaveGame(false);
    ASSERT_TRUE(FinishFileWrites(Forever));
    CheckFileWrites();
    CheckFileWrites();
    EXPECT_EQ(Screen.Boxes, std::vector<std::string>{"Не удалось сохранить игру!|Ошибка"});
    EXPECT_EQ(Screen.Status[1], "");
    EXPECT_SOUND();
}

TEST_F(SnapshotWriterTest, AStepBackRestoresTheExactBoardWhateverTheWriteIsDoing) {
    enum class TFile { None, Older, Written };
    const struct {
        const char* Name;
        TFile OnDisk;  // what the file holds at the step back
        bool Mid;      // during the walk, not after the turn
    } cases[] = {
        {"the first write hangs, no file yet", TFile::None, true},
        {"the write hangs over the move before's snapshot", TFile::Older, false},
        {"the write hangs, after the turn", TFile::Older, true},
        {"the write just done, not yet looked at", TFile::Written, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::filesystem::remove("~tollyra.sav");
        StartGame();
        if (c.OnDisk == TFile::Older) {
            Gate.Open();
            MoveFrom(7);
            ASSERT_TRUE(FinishFileWrites(Forever));
            ASSERT_TRUE(RunUntilIdle());
        }
        Gate.Close();
        const std::size_t started = Gate.Texts().size();
        const std::string before = MoveFrom(1);
        Gate.WaitStarted(started + 1);
        if (c.OnDisk == TFile::Written) {
            Gate.Open();
            ASSERT_TRUE(FinishFileWrites(Forever));
        }
        if (c.Mid) Run(50);
        else ASSERT_TRUE(RunUntilIdle());
        Screen.Boxes.clear();

        ASSERT_TRUE(LoadGame(true));
        EXPECT_EQ(Position(), before);
        EXPECT_FALSE(Screen.BackEnabled);
        EXPECT_TRUE(RunUntilIdle());
        EXPECT_EQ(Position(), before) << "nothing of the abandoned move follows";
        EXPECT_SOUND();

        Gate.Open();
        ASSERT_TRUE(FinishFileWrites(Forever));
        EXPECT_EQ(ReadText("~tollyra.sav"), before);
        Run(100);
        EXPECT_TRUE(Screen.Boxes.empty());
    }
}

TEST_F(SnapshotWriterTest, AStepBackIntoAnotherCopysSnapshotIsRefusedWhileTheWriteHangs) {
    StartGame();
    Gate.Open();
    MoveFrom();
    ASSERT_TRUE(FinishFileWrites(Forever));
    ASSERT_TRUE(RunUntilIdle());
    Gate.Close();
    MoveFrom(2);
    Gate.WaitStarted(2);
    ASSERT_TRUE(RunUntilIdle());
    TSavedGame other;
    other.GameType = gtRegions;
    other.Balls = {{4, 4, 2}};
    WriteText("~tollyra.sav", FormatSavedGame(other));
    const std::string now = Position();

    EXPECT_FALSE(LoadGame(true));
    EXPECT_EQ(Position(), now);
    EXPECT_FALSE(Screen.BackEnabled);
    EXPECT_EQ(Screen.Boxes, std::vector<std::string>{LoadBox});
}

TEST_F(SnapshotWriterTest, AFailedWriteDisablesTheStepBackWithTheBoxAtTheNextTick) {
    StartGame();
    const std::string before = MoveFrom();
    Gate.WaitStarted(1);
    Gate.Open(false);
    ASSERT_TRUE(FinishFileWrites(Forever));
    // Known in the writer; the window's thread hears of it between events.
    EXPECT_TRUE(Screen.BackEnabled);
    EXPECT_TRUE(Screen.Boxes.empty());
    Run(50);
    EXPECT_FALSE(Screen.BackEnabled);
    EXPECT_EQ(Screen.Boxes, std::vector<std::string>{LostBox});
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_EQ(Screen.Boxes, std::vector<std::string>{LostBox}) << "told once";
    EXPECT_FALSE(ReadText("~tollyra.sav"));
    EXPECT_EQ(Files(), std::set<std::string>{});
    EXPECT_SOUND();
}

TEST_F(SnapshotWriterTest, AStepBackThatFindsTheWriteFailedSaysSoAndKeepsTheGame) {
    StartGame();
    MoveFrom();
    Gate.WaitStarted(1);
    Gate.Open(false);
    ASSERT_TRUE(FinishFileWrites(Forever));
    const std::string now = Position();

    EXPECT_FALSE(LoadGame(true));
    EXPECT_EQ(Position(), now);
    EXPECT_FALSE(Screen.BackEnabled);
    EXPECT_EQ(Screen.Boxes, std::vector<std::string>{LostBox});
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_SOUND();
}

TEST_F(SnapshotWriterTest, AFailureAtAGameEndKeepsTheOrderOfItsBoxes) {
    const struct {
        const char* Name;
        bool KnownBeforeTheArrival;
        std::vector<std::string> Boxes;
    } cases[] = {
        // As when the write was made in the move itself.
        {"known before the ball arrives", true, {LostBox, "End Game|Tollyra"}},
        // Not inside the end's box: after the game end, in the new game.
        {"known while the end's box is open", false, {"End Game|Tollyra", LostBox}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Gate.Close();
        const std::size_t started = Gate.Texts().size();
        BoardOneMoveFromTheEnd();
        Screen.Boxes.clear();
        Screen.OnBox = [&](const std::string& box) {
            if (box != "End Game|Tollyra" || c.KnownBeforeTheArrival) return;
            Gate.Open(false);
            ASSERT_TRUE(FinishFileWrites(Forever));
            // What the window's queued call would do in the box's own loop.
            EXPECT_FALSE(CheckSnapshotWrite());
        };
        Click(5, 8);
        Click(6, 8);
        ASSERT_TRUE(TimerOn(TimerId::moveTimer));
        Gate.WaitStarted(started + 1);
        if (c.KnownBeforeTheArrival) {
            Gate.Open(false);
            ASSERT_TRUE(FinishFileWrites(Forever));
        }
        ASSERT_TRUE(RunUntilIdle());
        EXPECT_EQ(Screen.Boxes, c.Boxes);
        EXPECT_EQ(BallCount, 3) << "a new game";
        EXPECT_FALSE(Screen.BackEnabled);
        EXPECT_SOUND();
        Screen.OnBox = nullptr;
    }
}

TEST_F(SnapshotWriterTest, ClosingWaitsForTheLastSnapshotAndLeavesItWhole) {
    StartGame();
    Gate.Open();
    MoveFrom();
    ASSERT_TRUE(FinishFileWrites(Forever));
    ASSERT_TRUE(RunUntilIdle());
    const std::string older = *ReadText("~tollyra.sav");
    Gate.Close();
    const std::string last = MoveFrom(4);
    Gate.WaitStarted(2);
    // The bound holds against a write that hangs.
    EXPECT_FALSE(FinishFileWrites(0ms));
    EXPECT_EQ(ReadText("~tollyra.sav"), older);

    // The disk comes back while the closing waits.
    std::thread disk([this] { Gate.Open(); });
    EXPECT_TRUE(FinishFileWrites(TBackgroundWriter::CloseWait));
    disk.join();
    EXPECT_EQ(ReadText("~tollyra.sav"), last);
    EXPECT_EQ(Files(), std::set<std::string>{"~tollyra.sav"});
}

}  // namespace
