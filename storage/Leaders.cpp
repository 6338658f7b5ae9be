#include "storage/Leaders.h"

#include "engine/Spawn.h"

int32_t LeaderScore[VariantCount][LeaderPlaces];
std::string LeaderName[VariantCount][LeaderPlaces];

// Placeholders until the leader table file exists.
void LoadLeaders() {}
bool SaveLeaders() { return true; }

void RecordResult() {
    // Every game end goes on with a new game of the same variant.
    QuickStart();
}
