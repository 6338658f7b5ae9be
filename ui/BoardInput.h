// A mouse-down on the board image, in pixels of the image.
#pragma once

#include <cstdint>

// Board origin and cell pitch, shared by the hit test and the drawing.
constexpr int BoardLeft = 6;
constexpr int BoardTop = 56;
constexpr int CellPitch = 45;

// The cell under a pixel, or false for the gaps left and above the board and
// everything outside the 81 cells.
bool CellAtPixel(int x, int y, int32_t& column, int32_t& row);

void BoardMouseDown(int x, int y);
