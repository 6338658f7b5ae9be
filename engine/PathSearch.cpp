#include "engine/PathSearch.h"

#include "engine/GameState.h"
#include "engine/Scan.h"
#include "engine/Screen.h"
#include "engine/Timers.h"
#include "storage/SaveGame.h"
#include "ui/Animations.h"

namespace {

int32_t Cell(int32_t x, int32_t y) { return x + BoardSize * y; }

bool OnBoard(int32_t x, int32_t y) { return x >= 0 && x < BoardSize && y >= 0 && y < BoardSize; }

// The walk's next cell: a neighbour carrying MoveStepsLeft, preferring up,
// then down, then left, then right. False when none qualifies.
bool NextStep(int32_t& nextX, int32_t& nextY) {
    static const int32_t steps[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
    for (const auto& step : steps) {
        const int32_t x = MoveX + step[0];
        const int32_t y = MoveY + step[1];
        if (OnBoard(x, y) && WaveGrid[Cell(x, y)] == MoveStepsLeft) {
            nextX = x;
            nextY = y;
            return true;
        }
    }
    return false;
}

void Arrive() {
    SetTimer(TimerId::moveTimer, false);
    if (TBall* ball = BallAt(FindBallAt(MoveX, MoveY))) ball->DrawBall(RestFrame);
    MoveStepsLeft = 0;
    // Also rests a ball the player selected during the walk.
    EndBounce();
    AfterMove();
}

}  // namespace

void TryMove(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY) {
    for (int32_t& entry : WaveGrid) entry = 0;
    WaveGrid[Cell(toX, toY)] = 1;
    FreeCells[Cell(fromX, fromY)] = 1;
    SpreadWave(fromX, fromY);
    FreeCells[Cell(fromX, fromY)] = 0;

    if (WaveGrid[Cell(fromX, fromY)] == 0) {
        SelectedBall = -1;
        Screen().SetStatus(1, "Wrong move!");
        return;
    }
    SaveGame(true);
    MoveX = fromX;
    MoveY = fromY;
    MoveStepsLeft = WaveGrid[Cell(fromX, fromY)] - 1;
    SetTimer(TimerId::moveTimer, true);
}

void SpreadWave(int32_t x, int32_t y) {
    for (int32_t w = 1; w <= 80; ++w) {
        for (int32_t row = 0; row < BoardSize; ++row) {
            for (int32_t column = 0; column < BoardSize; ++column) {
                if (WaveGrid[Cell(column, row)] != w || FreeCells[Cell(column, row)] != 1) continue;
                auto number = [w](int32_t nx, int32_t ny) {
                    const int32_t cell = Cell(nx, ny);
                    if (WaveGrid[cell] == 0 && FreeCells[cell] == 1) WaveGrid[cell] = w + 1;
                };
                if (row < 8) number(column, row + 1);
                if (row > 0) number(column, row - 1);
                if (column < 8) number(column + 1, row);
                if (column > 0) number(column - 1, row);
            }
        }
        if (WaveGrid[Cell(x, y)] > 0) return;
    }
}

void moveTimerTimer() {
    int32_t nextX = 0;
    int32_t nextY = 0;
    TBall* ball = BallAt(FindBallAt(MoveX, MoveY));
    // Moves start only on a settled board, so the path and its ball stay
    // intact; should either be lost, the walk ends where the ball stands and
    // the turn still gets its scan and spawn.
    if (ball == nullptr || MoveStepsLeft < 1 || !NextStep(nextX, nextY)) {
        Arrive();
        return;
    }
    FreeCells[Cell(MoveX, MoveY)] = 1;
    ball->EraseBall();
    ball->X = nextX;
    ball->Y = nextY;
    ball->DrawBall(RestFrame);
    MoveX = nextX;
    MoveY = nextY;
    FreeCells[Cell(MoveX, MoveY)] = 0;
    if (MoveStepsLeft == 1) Arrive();
    else --MoveStepsLeft;
}
