// A mouse-down on the board image, in pixels of the image.
#pragma once

#include <cstdint>

// The board origin and the cell pitch the pixels are measured against.
#include "engine/BoardGeometry.h"

// The cell under a pixel, or false for the gaps left and above the board and
// everything outside the 81 cells.
bool CellAtPixel(int x, int y, int32_t& column, int32_t& row);

void BoardMouseDown(int x, int y);
