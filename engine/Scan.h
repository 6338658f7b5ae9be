// The combination scan, its two primitives, lines, squares and the score.
#pragma once

#include <cstdint>

// Figure tests and their primitives take the row first.
int SameColor(int32_t row1, int32_t column1, int32_t row2, int32_t column2);
void MarkForRemoval(int32_t row, int32_t column);
void CheckLine(int32_t row, int32_t column, int32_t columnStep, int32_t rowStep);
void CheckSquare(int32_t row, int32_t column);
void CheckCells();
void AfterMove();

// Points for the number of balls one scan listed.
int32_t PointsFor(int32_t removalCount);
