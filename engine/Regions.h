// Connected regions of one colour, joined by sides and corners.
#pragma once

#include <cstdint>

void CheckRegion(int32_t row, int32_t column);
void ExtendRegion(int32_t row, int32_t column);
