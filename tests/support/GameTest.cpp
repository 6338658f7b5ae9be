/*
 * Prepares each test's game state, fake screen and working folder, builds boards by hand and
 * checks the engine's invariants. SetUp resets the global state, installs the fake screen, fixes
 * the random seed and moves into a fresh temporary folder. TearDown undoes those steps and deletes
 * the folder. Put and PutPicture write the ball list and the free-cell map directly, without the
 * engine's rules. Breach is meant to be called between events, as the stress test does after each
 * click, command and timer tick.
 */
#include "tests/support/GameTest.h"

#include "storage/Leaders.h"
#include "storage/SaveGame.h"
#include "tests/support/TempFolder.h"
#include "ui/BoardInput.h"

void GameTest::SetUp() {
    ResetGameState();
    ResetLeaders();
    ForgetUndoSnapshot();
    SetScreen(&Screen);
    // A fixed seed makes the spawned balls the same on every run.
    SeedRandom(12345);
    // The old directory is kept so TearDown can return to it; relative file names such as
    // "~tollyra.sav" then land in WorkDir.
    oldDir_ = std::filesystem::current_path();
    WorkDir = MakeTempFolder("tollyra-test-");
    ASSERT_FALSE(WorkDir.empty());
    std::filesystem::current_path(WorkDir);
}

void GameTest::TearDown() {
    ResetGameState();
    ResetLeaders();
    ForgetUndoSnapshot();
    SetScreen(nullptr);
    std::filesystem::current_path(oldDir_);
    std::error_code ignored;
    // Owner permissions are restored first, so a test that locked the folder does not stop
    // remove_all; both errors are ignored.
    std::filesystem::permissions(WorkDir, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(WorkDir, ignored);
}

void GameTest::EmptyBoard(int32_t type) {
    ResetGameState();
    GameType = type;
    // 1 marks a free cell; FreeCount is kept equal to the number of ones.
    for (uint8_t& cell : FreeCells) cell = 1;
    FreeCount = CellCount;
}

int32_t GameTest::Put(int32_t x, int32_t y, int32_t color) {
    // The ball is stored at index BallCount; Put does not check that the cell is free, and a taken
    // cell would leave FreeCount off, which Breach reports.
    TBall* ball = new TBall(x, y, BallCount, color);
    Balls[ball->Index] = ball;
    FreeCells[x + BoardSize * y] = 0;
    --FreeCount;
    return ball->Index;
}

void GameTest::PutPicture(const char* const (&rows)[9]) {
    for (int32_t y = 0; y < BoardSize; ++y)
        for (int32_t x = 0; x < BoardSize; ++x)
            if (rows[y][x] >= '0' && rows[y][x] <= '6') Put(x, y, rows[y][x] - '0');
}

void GameTest::Click(int32_t x, int32_t y) {
    // The +20 offset puts the press inside the cell rather than on its edge.
    BoardMouseDown(BoardLeft + CellPitch * x + 20, BoardTop + CellPitch * y + 20);
}

// A breadth-first search over free cells. The start cell is marked seen but not returned, and it
// need not be free itself.
std::vector<int32_t> GameTest::ReachableFrom(int32_t cell) {
    std::vector<int32_t> reachable;
    bool seen[CellCount] = {};
    std::vector<int32_t> queue = {cell};
    seen[cell] = true;
    for (std::size_t head = 0; head < queue.size(); ++head) {
        const int32_t x = queue[head] % BoardSize;
        const int32_t y = queue[head] / BoardSize;
        const int32_t steps[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
        for (const auto& step : steps) {
            const int32_t nx = x + step[0];
            const int32_t ny = y + step[1];
            const int32_t next = nx + BoardSize * ny;
            // The || evaluates left to right, so seen and FreeCells are indexed only after the
            // bounds checks pass.
            if (nx < 0 || nx >= BoardSize || ny < 0 || ny >= BoardSize || seen[next] || FreeCells[next] != 1) continue;
            seen[next] = true;
            queue.push_back(next);
            reachable.push_back(next);
        }
    }
    return reachable;
}

std::string GameTest::Breach() {
    // The count is checked before it is used as a loop bound over Balls.
    if (BallCount < 0 || BallCount > 80) return "BallCount " + std::to_string(BallCount);
    int32_t owner[CellCount];
    // owner maps each cell to the ball on it, or -1, so that doubles are caught and FreeCells can
    // be compared with it.
    for (int32_t& cell : owner) cell = -1;
    for (int32_t i = 0; i < BallCount; ++i) {
        const TBall* ball = Balls[i];
        if (ball == nullptr) return "empty slot " + std::to_string(i);
        if (ball->Index != i) return "slot " + std::to_string(i) + " holds Index " + std::to_string(ball->Index);
        if (ball->X < 0 || ball->X > 8 || ball->Y < 0 || ball->Y > 8) return "ball off the board";
        if (ball->Color < 0 || ball->Color > 6) return "bad colour";
        int32_t& cell = owner[ball->X + BoardSize * ball->Y];
        if (cell != -1) return "two balls on one cell";
        cell = i;
    }
    for (int32_t i = BallCount; i < BallSlots; ++i)
        if (Balls[i] != nullptr) return "slot above the list in use";
    int32_t free = 0;
    for (int32_t cell = 0; cell < CellCount; ++cell) {
        // A cell must be marked free exactly when no ball stands on it.
        if ((FreeCells[cell] == 1) != (owner[cell] == -1)) return "FreeCells wrong at " + std::to_string(cell);
        free += FreeCells[cell];
    }
    if (free != FreeCount) return "FreeCount " + std::to_string(FreeCount) + " for " + std::to_string(free);
    if (SelectedBall < -1 || SelectedBall >= BallCount) return "SelectedBall names no ball";
    // A running bounce needs a selected ball, and a running walk needs a ball at MoveX, MoveY.
    if (TimerOn(TimerId::jumpTimer) && SelectedBall == -1) return "bounce without a selection";
    if (AppearCount < 0 || AppearCount > AppearSlots) return "AppearCount";
    for (int32_t i = 0; i < AppearCount; ++i)
        if (AppearQueue[i] < 0 || AppearQueue[i] >= BallCount) return "AppearQueue names no ball";
    if (RemovalCount < 0 || RemovalCount > CellCount) return "RemovalCount";
    for (int32_t i = 0; i < RemovalCount; ++i)
        if (RemovalList[i] < -1 || RemovalList[i] >= BallCount) return "RemovalList names no ball";
    if (TimerOn(TimerId::moveTimer) && FindBallAt(MoveX, MoveY) == -1) return "walk without its ball";
    // The empty string means every check held; EXPECT_SOUND compares against it.
    return "";
}
