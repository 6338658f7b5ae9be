// Any bytes given to the leader-table reader: it must end without a sanitizer
// report, keep every name within its 24 characters and free of the bytes that
// end an item, and what it accepts must write back to an equal table.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "storage/Leaders.h"

namespace {

void Require(bool condition) {
    if (!condition) __builtin_trap();
}

bool SameTable(const TLeaderTable& a, const TLeaderTable& b) {
    for (int v = 0; v < VariantCount; ++v)
        for (int p = 0; p < LeaderPlaces; ++p)
            if (a.Score[v][p] != b.Score[v][p] || a.Name[v][p] != b.Name[v][p]) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto table = ParseLeaders(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!table) return 0;
    for (int v = 0; v < VariantCount; ++v)
        for (int p = 0; p < LeaderPlaces; ++p) {
            const std::string& name = table->Name[v][p];
            Require(name.size() <= 24);
            for (char c : name) Require(c != '#' && static_cast<unsigned char>(c) > ' ');
            LeaderName[v][p] = name;
            LeaderScore[v][p] = table->Score[v][p];
        }
    const auto again = ParseLeaders(FormatLeaders());
    Require(again && SameTable(*again, *table));
    ResetLeaders();
    return 0;
}
