// Upright and diagonal crosses with arms of any length.
#pragma once

#include <cstdint>

void CheckCross(int32_t row, int32_t column);
void CheckStraightCross(int32_t row, int32_t column);
void CheckDiagonalCross(int32_t row, int32_t column);
