// The leader table "Leaders.tbl": five places for each of the four variants.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

constexpr int LeaderPlaces = 5;
constexpr int VariantCount = 4;

extern int32_t LeaderScore[VariantCount][LeaderPlaces];
// Names are Windows-1251 bytes, as the file holds them. A name never holds
// "#" or a control byte, so it always stays one item of the file.
extern std::string LeaderName[VariantCount][LeaderPlaces];

// A table the reader refused is kept as "Leaders.tbl.bad" (or, when that is
// taken, the first free "Leaders.tbl.bad.N") once a new table replaces it.
const char* LeadersFileName();

constexpr bool IsVariant(int32_t type) { return type >= 0 && type < VariantCount; }

struct TLeaderTable {
    int32_t Score[VariantCount][LeaderPlaces] = {};
    std::string Name[VariantCount][LeaderPlaces];
};

// The file text of the table in memory, 45 lines.
std::string FormatLeaders();
// Reads a whole file; nothing when it is refused.
std::optional<TLeaderTable> ParseLeaders(std::string_view text);
// What a name entered at the prompt is stored as.
std::string CleanLeaderName(std::string_view name);

// Fills the table from the file, all or nothing: a file that cannot be read
// or is damaged leaves the table as it was and tells the player.
void LoadLeaders();
// Writes the whole table, through a link to the file it leads to; false (and
// the player is told) when it was not written whole, in which case the old
// file stays as it was.
bool SaveLeaders();
// Offers the result of the game that just ended a place, then starts a new
// game of the same variant.
void RecordResult();

// Empties the table in memory and forgets a refused file (tests, tools).
void ResetLeaders();
