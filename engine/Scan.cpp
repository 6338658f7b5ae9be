/*
 * Scans the board for the current variant's figures, lists their balls for removal, starts their
 * vanishing and scores them. CheckCells visits each occupied cell and runs the line, square, cross
 * or region test that GameType selects. Every test asks SameColor and appends through
 * MarkForRemoval, which keeps RemovalList free of duplicates. The spawn step later clears that
 * shared list, and AfterMove runs the scan and then that step, either at once or on a timer.
 */
#include "engine/Scan.h"

#include <cstdint>

#include "engine/Crosses.h"
#include "engine/GameState.h"
#include "engine/Regions.h"
#include "engine/Screen.h"
#include "engine/Timers.h"
#include "engine/Spawn.h"

namespace {

bool OutsideBoard(int32_t value) { return value < 0 || value >= BoardSize; }

bool Free(int32_t row, int32_t column) { return FreeCells[column + BoardSize * row] == 1; }

}  // namespace

// Returns 1 for two occupied cells whose balls share a colour, 0 when either cell is free or the
// colours differ, and -1 after an error box when any coordinate is off the board.
int SameColor(int32_t row1, int32_t column1, int32_t row2, int32_t column2) {
    if (OutsideBoard(row1) || OutsideBoard(column1) || OutsideBoard(row2) || OutsideBoard(column2)) {
        Screen().MessageBox("An ERROR in CheckCells function", "ERROR");
        return -1;
    }
    if (Free(row2, column2) || Free(row1, column1)) return 0;
    const TBall* first = BallAt(FindBallAt(column1, row1));
    const TBall* second = BallAt(FindBallAt(column2, row2));
    return first && second && first->Color == second->Color ? 1 : 0;
}

void MarkForRemoval(int32_t row, int32_t column) {
    const int32_t index = FindBallAt(column, row);
    if (index < 0) return;
    for (int32_t i = 0; i < RemovalCount; ++i)
        if (RemovalList[i] == index) return;
    // Every entry names a distinct ball on the board, so the list never fills.
    if (RemovalCount < CellCount) RemovalList[RemovalCount++] = index;
}

void CheckLine(int32_t row, int32_t column, int32_t columnStep, int32_t rowStep) {
    auto onBoard = [&](int32_t i) {
        return !OutsideBoard(row + i * rowStep) && !OutsideBoard(column + i * columnStep);
    };
    // The start cell counts only when the next LineLength-1 cells all match it; marking then runs
    // past that length for as long as the colour holds, so a longer line is listed whole.
    for (int32_t i = 1; i < LineLength; ++i)
        if (!onBoard(i) || SameColor(row + i * rowStep, column + i * columnStep, row, column) != 1) return;
    MarkForRemoval(row, column);
    for (int32_t e = 1; onBoard(e) && SameColor(row, column, row + e * rowStep, column + e * columnStep) == 1; ++e)
        MarkForRemoval(row + e * rowStep, column + e * columnStep);
}

void CheckSquare(int32_t row, int32_t column) {
    // Keeps row+1 and column+1 at most 8 for the 2x2 block below and to the right of the cell.
    if (row > 7 || column > 7) return;
    if (SameColor(row, column, row + 1, column) != 1) return;
    if (SameColor(row, column, row, column + 1) != 1) return;
    if (SameColor(row, column, row + 1, column + 1) != 1) return;
    MarkForRemoval(row, column);
    MarkForRemoval(row + 1, column);
    MarkForRemoval(row, column + 1);
    MarkForRemoval(row + 1, column + 1);
}

int32_t PointsFor(int32_t removalCount) {
    // Any count outside 4 to 9, including 0, scores nothing.
    switch (removalCount) {
        case 4: return 4;
        case 5: return 6;
        case 6: return 8;
        case 7: return 12;
        case 8: return 20;
        case 9: return 50;
        default: return 0;
    }
}

void CheckCells() {
    for (int32_t row = 0; row < BoardSize; ++row) {
        for (int32_t column = 0; column < BoardSize; ++column) {
            if (Free(row, column)) continue;
            switch (GameType) {
                case gtLines:
                    CheckLine(row, column, 0, +1);
                    CheckLine(row, column, +1, 0);
                    CheckLine(row, column, -1, +1);
                    CheckLine(row, column, +1, +1);
                    break;
                case gtSquares: CheckSquare(row, column); break;
                case gtCrosses: CheckCross(row, column); break;
                case gtRegions: CheckRegion(row, column); break;
                default: break;
            }
        }
    }
    AnimFrame = VanishFirst;
    for (int32_t i = 0; i < RemovalCount; ++i)
        if (TBall* ball = BallAt(RemovalList[i])) ball->StartDisappear();
    // A loaded score may stand near the top of the range; never wrap it.
    const int32_t points = PointsFor(RemovalCount);
    Score = Score > INT32_MAX - points ? INT32_MAX : Score + points;
    DrawScore();
}

void AfterMove() {
    CheckCells();
    // While balls are still vanishing, the spawn waits for the AddBalls timer; otherwise it runs
    // at once.
    if (TimerOn(TimerId::disappearTimer)) SetTimer(TimerId::AddBalls, true);
    else AddBallsTimer();
}
