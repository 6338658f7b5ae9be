// The path search and the walk of a ball along it.
#pragma once

#include <cstdint>

void TryMove(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY);
void SpreadWave(int32_t x, int32_t y);
void moveTimerTimer();
