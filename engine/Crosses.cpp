#include "engine/Crosses.h"

#include "engine/GameState.h"
#include "engine/Scan.h"

namespace {

struct Offset {
    int32_t row;
    int32_t column;
};

// One arm of a cross: the cell of the base it starts from and its step.
struct Arm {
    Offset from;
    Offset step;
};

bool OnBoard(int32_t row, int32_t column) {
    return row >= 0 && row < BoardSize && column >= 0 && column < BoardSize;
}

// Tests the base cells against the anchor in order, lists the base, then
// follows each arm outwards while the colour goes on.
void CheckFigure(int32_t row, int32_t column, const Offset (&base)[4], const Arm (&arms)[4]) {
    for (const Offset& cell : base)
        if (SameColor(row, column, row + cell.row, column + cell.column) != 1) return;
    MarkForRemoval(row, column);
    for (const Offset& cell : base) MarkForRemoval(row + cell.row, column + cell.column);
    for (const Arm& arm : arms) {
        int32_t prevRow = row + arm.from.row;
        int32_t prevColumn = column + arm.from.column;
        for (;;) {
            const int32_t nextRow = prevRow + arm.step.row;
            const int32_t nextColumn = prevColumn + arm.step.column;
            if (!OnBoard(nextRow, nextColumn) || SameColor(prevRow, prevColumn, nextRow, nextColumn) != 1) break;
            MarkForRemoval(nextRow, nextColumn);
            prevRow = nextRow;
            prevColumn = nextColumn;
        }
    }
}

}  // namespace

void CheckCross(int32_t row, int32_t column) {
    CheckStraightCross(row, column);
    CheckDiagonalCross(row, column);
}

void CheckStraightCross(int32_t row, int32_t column) {
    if (row < 1 || row > 7 || column < 0 || column > 6) return;
    static const Offset base[4] = {{0, 1}, {0, 2}, {1, 1}, {-1, 1}};
    static const Arm arms[4] = {
        {{0, 0}, {0, -1}},   // left, from the anchor
        {{-1, 1}, {-1, 0}},  // upper, from above the centre
        {{0, 2}, {0, 1}},    // right, from the right end
        {{1, 1}, {1, 0}},    // lower, from below the centre
    };
    CheckFigure(row, column, base, arms);
}

void CheckDiagonalCross(int32_t row, int32_t column) {
    if (row < 0 || row > 6 || column < 0 || column > 6) return;
    static const Offset base[4] = {{1, 1}, {2, 0}, {2, 2}, {0, 2}};
    static const Arm arms[4] = {
        {{2, 0}, {1, -1}},   // lower-left
        {{2, 2}, {1, 1}},    // lower-right
        {{0, 2}, {-1, 1}},   // upper-right
        {{0, 0}, {-1, -1}},  // upper-left
    };
    CheckFigure(row, column, base, arms);
}
