// The leader table "Leaders.tbl": five places for each of the four variants.
#pragma once

#include <cstdint>
#include <string>

constexpr int LeaderPlaces = 5;
constexpr int VariantCount = 4;

extern int32_t LeaderScore[VariantCount][LeaderPlaces];
// Names are Windows-1251 bytes, as the file holds them.
extern std::string LeaderName[VariantCount][LeaderPlaces];

void LoadLeaders();
bool SaveLeaders();
// Offers the result of the game that just ended a place, then starts a new
// game of the same variant.
void RecordResult();
