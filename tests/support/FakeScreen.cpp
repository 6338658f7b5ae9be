/*
 * Carries out the fake screen's requests: each one logs a line when Recording is set, then updates
 * the model of the board image, the status panels or the counters. The message box, name prompt
 * and leaders window all go through Hold, which counts a modal as open while it runs the box
 * callback and advances the virtual clock by BoxHoldMs. Timers that fall due during that time fire
 * while ModalOpen reports true. Timer switches go on to the clock, which is what later fires them.
 */
#include "tests/support/FakeScreen.h"

void TFakeScreen::Record(const std::string& line) {
    // Only the log depends on Recording; the counters below change either way.
    if (Recording) Log.push_back(line);
}

void TFakeScreen::ResetBoardImage() {
    Record("reset");
    for (TShown& cell : Cells) cell = {};
    // -1 marks a preview slot or the score as showing nothing.
    for (int32_t& preview : Previews) preview = -1;
    ShownScore = -1;
}

void TFakeScreen::DrawBall(int32_t x, int32_t y, int32_t color, int32_t frame) {
    Record("draw " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(color) + " " +
           std::to_string(frame));
    // Cells are stored row by row, at x + BoardSize * y, the same index Shown reads.
    Cells[x + BoardSize * y] = {color, frame};
}

void TFakeScreen::EraseBall(int32_t x, int32_t y) {
    Record("erase " + std::to_string(x) + " " + std::to_string(y));
    Cells[x + BoardSize * y] = {};
}

void TFakeScreen::DrawNextColors(const int32_t (&colors)[3]) {
    Record("next " + std::to_string(colors[0]) + " " + std::to_string(colors[1]) + " " + std::to_string(colors[2]));
    for (int i = 0; i < 3; ++i) Previews[i] = colors[i];
    ++NextColorDraws;
}

void TFakeScreen::DrawNumber(int32_t left, int32_t top, int32_t number) {
    Record("number " + std::to_string(left) + " " + std::to_string(top) + " " + std::to_string(number));
    ShownScore = number;
}

void TFakeScreen::TimerSwitched(TimerId id, bool on) {
    Record(std::string("timer ") + TimerName(id) + (on ? " on" : " off"));
    Clock.TimerSwitched(id, on);
}

void TFakeScreen::SetStatus(int panel, const std::string& text) {
    Record("status " + std::to_string(panel) + " " + text);
    Status[panel] = text;
}

void TFakeScreen::SetBackEnabled(bool enabled) {
    Record(std::string("back ") + (enabled ? "on" : "off"));
    BackEnabled = enabled;
    // Only enabling counts, so Snapshots tallies accepted moves; the stress test compares it with
    // NextColorDraws.
    if (enabled) ++Snapshots;
}

void TFakeScreen::MessageBox(const std::string& text, const std::string& caption) {
    Record("box " + text + "|" + caption);
    Boxes.push_back(text + "|" + caption);
    // Hold runs the callback before it returns, so capturing text and caption by reference stays
    // within their lifetime.
    Hold([&] {
        if (OnBox) OnBox(text + "|" + caption);
    });
}

bool TFakeScreen::PromptName(const std::string& caption, const std::string& prompt, std::string& text) {
    Record("prompt " + caption + "|" + prompt + "|" + text);
    Prompts.push_back(caption + "|" + prompt + "|" + text);
    Hold();
    // An exhausted script and a nullopt answer both act as Cancel: false, with text left
    // unchanged.
    if (PromptAnswers.empty()) return false;
    const std::optional<std::string> answer = PromptAnswers.front();
    PromptAnswers.pop_front();
    if (!answer) return false;
    text = *answer;
    return true;
}

void TFakeScreen::ShowLeadersWindow() {
    Record("leaders");
    ++LeadersShown;
    Hold();
}

void TFakeScreen::Hold(const std::function<void()>& opened) {
    // A counter rather than a flag, so a modal opened inside another keeps ModalOpen true until
    // the outermost one closes.
    ++openModals_;
    if (opened) opened();
    if (BoxHoldMs > 0) Clock.Advance(BoxHoldMs);
    --openModals_;
}

std::vector<std::string> TFakeScreen::LogOf(const std::string& prefix) const {
    std::vector<std::string> lines;
    for (const std::string& line : Log)
        if (line.compare(0, prefix.size(), prefix) == 0) lines.push_back(line);
    return lines;
}
