// The screen of the tests: records what the game asked for, models what the
// board image shows cell by cell, answers prompts from a script and drives
// the timers with a virtual clock.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/GameState.h"
#include "engine/Screen.h"
#include "tools/clock/VirtualClock.h"

class TFakeScreen : public TScreen {
public:
    // What a cell of the board image shows: a frame of a colour, or nothing.
    struct TShown {
        int32_t Color = -1;  // -1: the empty cell
        int32_t Frame = 0;
        bool operator==(const TShown&) const = default;
    };

    TVirtualClock Clock;
    std::vector<std::string> Log;  // one line per request, when Recording
    bool Recording = true;
    std::string Status[2];
    bool BackEnabled = true;
    std::vector<std::string> Boxes;  // "text|caption"
    int64_t BoxHoldMs = 0;           // virtual time each modal box stays open
    // Runs while a box is open, with "text|caption", before the clock goes
    // on: what the nested event loop of the game's box would run.
    std::function<void(const std::string&)> OnBox;
    std::deque<std::optional<std::string>> PromptAnswers;  // nullopt = Cancel
    std::vector<std::string> Prompts;                      // "caption|prompt|start"
    int LeadersShown = 0;
    // Counted even when not Recording.
    int NextColorDraws = 0;
    int Snapshots = 0;  // times the step back was enabled: accepted moves
    TShown Cells[CellCount];
    int32_t Previews[3] = {-1, -1, -1};
    int32_t ShownScore = -1;

    void ResetBoardImage() override;
    void DrawBall(int32_t x, int32_t y, int32_t color, int32_t frame) override;
    void EraseBall(int32_t x, int32_t y) override;
    void DrawNextColors(const int32_t (&colors)[3]) override;
    void DrawNumber(int32_t left, int32_t top, int32_t number) override;
    void TimerSwitched(TimerId id, bool on) override;
    void SetStatus(int panel, const std::string& text) override;
    void SetBackEnabled(bool enabled) override;
    void MessageBox(const std::string& text, const std::string& caption) override;
    bool ModalOpen() const override { return openModals_ > 0; }
    bool PromptName(const std::string& caption, const std::string& prompt, std::string& text) override;
    void ShowLeadersWindow() override;

    // Log lines that start with prefix.
    std::vector<std::string> LogOf(const std::string& prefix) const;
    const TShown& Shown(int32_t x, int32_t y) const { return Cells[x + BoardSize * y]; }

private:
    void Record(const std::string& line);
    // Holds a modal open: runs opened, then BoxHoldMs of virtual time.
    void Hold(const std::function<void()>& opened = nullptr);

    int openModals_ = 0;
};
