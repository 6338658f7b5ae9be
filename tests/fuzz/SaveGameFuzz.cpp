// Any bytes given to the saved-game reader: it must refuse or accept without
// a sanitizer report, and what it accepts must load into a sound board that
// writes back to an equal position.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/GameState.h"
#include "storage/SaveGame.h"

namespace {

void Require(bool condition) {
    if (!condition) __builtin_trap();
}

void CheckBoard() {
    int32_t free = 0;
    for (int32_t cell = 0; cell < CellCount; ++cell) free += FreeCells[cell];
    Require(free == FreeCount);
    Require(BallCount + FreeCount == CellCount);
    for (int32_t i = 0; i < BallCount; ++i) {
        Require(Balls[i] != nullptr && Balls[i]->Index == i);
        Require(FreeCells[Balls[i]->X + BoardSize * Balls[i]->Y] == 0);
        Require(FindBallAt(Balls[i]->X, Balls[i]->Y) == i);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto game = ParseSavedGame(text);
    if (!game) return 0;
    RestoreGame(*game);
    CheckBoard();
    const auto again = ParseSavedGame(FormatSavedGame(CaptureGame()));
    Require(again && FormatSavedGame(*again) == FormatSavedGame(*game));
    ClearBalls();
    return 0;
}
