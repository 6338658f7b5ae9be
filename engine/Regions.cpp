/*
 * Finds a connected one-colour region around a cell, corners included, and keeps it listed for
 * removal only when it is large enough. CheckRegion clears RegionTotal and the visited marks in
 * WaveGrid, then ExtendRegion floods outward. Each NeighbourStep lists a same-coloured, unvisited
 * neighbour and recurses from it, and RegionTotal sums the steps that grew the list.
 */
#include "engine/Regions.h"

#include "engine/GameState.h"
#include "engine/Scan.h"

namespace {

bool OnBoard(int32_t row, int32_t column) {
    return row >= 0 && row < BoardSize && column >= 0 && column < BoardSize;
}

// One step of the flood towards a neighbour: 1 when the list grew inside it.
int32_t NeighbourStep(int32_t row, int32_t column, int32_t nextRow, int32_t nextColumn) {
    if (!OnBoard(row, column) || !OnBoard(nextRow, nextColumn)) return 0;
    if (WaveGrid[nextRow * BoardSize + nextColumn] != 0) return 0;
    if (SameColor(row, column, nextRow, nextColumn) != 1) return 0;
    const int32_t before = RemovalCount;
    MarkForRemoval(nextRow, nextColumn);
    ExtendRegion(nextRow, nextColumn);
    return RemovalCount != before ? 1 : 0;
}

}  // namespace

void CheckRegion(int32_t row, int32_t column) {
    RegionTotal = 0;
    for (int32_t& mark : WaveGrid) mark = 0;
    // The start cell is marked visited but not counted; with 5 same-coloured cells joined to it,
    // RegionTotal is 5 and all 6 stay listed.
    ExtendRegion(row, column);
    if (RegionTotal >= 5) {
        MarkForRemoval(row, column);
    } else {
        RemovalCount -= RegionTotal;
        // Entries listed before the flood can make the total exceed what it added.
        if (RemovalCount < 0) RemovalCount = 0;
    }
}

void ExtendRegion(int32_t row, int32_t column) {
    if (!OnBoard(row, column)) return;
    WaveGrid[row * BoardSize + column] = 1;
    static const int32_t directions[8][2] = {{0, -1}, {1, -1}, {1, 0}, {1, 1},
                                             {0, 1},  {-1, -1}, {-1, 0}, {-1, 1}};
    for (const auto& d : directions) {
        const int32_t step = NeighbourStep(row, column, row + d[0], column + d[1]);
        RegionTotal += step;
    }
}
