// tollyra-replay: plays moves on a saved game without a window.
//
//   tollyra-replay --seed N IN.sav OUT.sav X1 Y1 X2 Y2 [X1 Y1 X2 Y2 ...]
//
// Loads IN.sav, seeds the generator with N, and for each move clicks the ball
// at column X1, row Y1 and then the cell at column X2, row Y2, running the
// virtual clock until every timer is off. Writes the position to OUT.sav.
// Status texts and message boxes go to standard output, one per line.
#include <charconv>
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/GameState.h"
#include "engine/Screen.h"
#include "platform/Files.h"
#include "storage/SaveGame.h"
#include "platform/StandardOutput.h"
#include "tools/clock/VirtualClock.h"
#include "ui/BoardInput.h"

namespace {

class TReplayScreen : public TScreen {
public:
    TVirtualClock Clock;

    void TimerSwitched(TimerId id, bool on) override { Clock.TimerSwitched(id, on); }
    void SetStatus(int panel, const std::string& text) override {
        std::cout << "status " << panel << ": " << text << '\n';
    }
    void MessageBox(const std::string& text, const std::string& caption) override {
        std::cout << "box: " << text << " | " << caption << '\n';
    }
};

bool ParseInt(std::string_view text, long long low, long long high, long long& value) {
    const char* end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && ptr == end && value >= low && value <= high;
}

int Usage() {
    std::cerr << "usage: tollyra-replay --seed N IN.sav OUT.sav X1 Y1 X2 Y2 [X1 Y1 X2 Y2 ...]\n"
                 "       columns and rows are 0..8\n";
    return 2;
}

void ClickCell(long long column, long long row) {
    BoardMouseDown(BoardLeft + CellPitch * static_cast<int>(column) + CellPitch / 2,
                   BoardTop + CellPitch * static_cast<int>(row) + CellPitch / 2);
}

}  // namespace

int main(int argc, char** argv) {
    WriteStandardOutputAsBytes();
    std::vector<std::string_view> args(argv + 1, argv + argc);
    long long seed = 0;
    if (args.size() < 7 || args[0] != "--seed" || !ParseInt(args[1], 0, UINT32_MAX, seed)) return Usage();
    const std::string in(args[2]);
    const std::string out(args[3]);
    std::vector<long long> cells;
    for (std::size_t i = 4; i < args.size(); ++i) {
        long long value = 0;
        if (!ParseInt(args[i], 0, BoardSize - 1, value)) return Usage();
        cells.push_back(value);
    }
    if (cells.size() % 4 != 0) return Usage();

    std::string text;
    if (!ReadWholeFile(in, text, 1 << 20)) {
        std::cerr << "tollyra-replay: cannot read " << in << '\n';
        return 1;
    }
    const auto game = ParseSavedGame(text);
    if (!game) {
        std::cerr << "tollyra-replay: " << in << " is not a sound saved game\n";
        return 1;
    }

    TReplayScreen screen;
    SetScreen(&screen);
    RestoreGame(*game);
    SeedRandom(static_cast<uint32_t>(seed));
    for (std::size_t i = 0; i < cells.size(); i += 4) {
        ClickCell(cells[i], cells[i + 1]);
        ClickCell(cells[i + 2], cells[i + 3]);
        screen.Clock.RunUntilIdle();
    }
    const bool written = WriteFileAtomically(out, FormatSavedGame(CaptureGame()));
    ClearBalls();
    SetScreen(nullptr);
    if (!written) {
        std::cerr << "tollyra-replay: cannot write " << out << '\n';
        return 1;
    }
    return 0;
}
