// The fixture of the main window tests: the real window on the offscreen
// platform, its game timers moved onto the virtual clock, and every modal
// box recorded and closed at once.
#pragma once

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "tests/support/GameTest.h"
#include "ui/Unit1.h"

// Closes each modal window as it opens, after noting what it showed. Name
// prompts take their answers from a script (nothing: Cancel).
class TModalWatcher : public QObject {
public:
    struct TShown {
        QString Class;
        QString Title;
        QString Text;  // of a message box or the prompt's label
        QString Value; // the prompt's starting text
        int MaxLength = -1;
    };

    std::vector<TShown> Shown;
    std::deque<std::optional<QString>> Answers;
    // Seen in the moment a window opened: the About box instance.
    std::vector<QPointer<QDialog>> Dialogs;
    // A window for which this answers true is noted but left open, for the
    // test to close.
    std::function<bool(QDialog*)> KeepOpen;

    TModalWatcher();
    ~TModalWatcher() override;

    int Count(const QString& text) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Close(QDialog* dialog);
};

// Hands everything to the window except the timers, which run on the
// virtual clock, so no test waits for real time.
class TClockedScreen : public TScreen {
public:
    TfrmMain* Window = nullptr;
    TVirtualClock* Clock = nullptr;

    void ResetBoardImage() override { Window->ResetBoardImage(); }
    void DrawBall(int32_t x, int32_t y, int32_t color, int32_t frame) override {
        Window->DrawBall(x, y, color, frame);
    }
    void EraseBall(int32_t x, int32_t y) override { Window->EraseBall(x, y); }
    void DrawNextColors(const int32_t (&colors)[3]) override { Window->DrawNextColors(colors); }
    void DrawNumber(int32_t left, int32_t top, int32_t number) override { Window->DrawNumber(left, top, number); }
    void TimerSwitched(TimerId id, bool on) override { Clock->TimerSwitched(id, on); }
    void SetStatus(int panel, const std::string& text) override { Window->SetStatus(panel, text); }
    void SetBackEnabled(bool enabled) override { Window->SetBackEnabled(enabled); }
    void MessageBox(const std::string& text, const std::string& caption) override {
        Window->MessageBox(text, caption);
    }
    bool ModalOpen() const override { return Window->ModalOpen(); }
    bool PromptName(const std::string& caption, const std::string& prompt, std::string& text) override {
        return Window->PromptName(caption, prompt, text);
    }
    void ShowLeadersWindow() override { Window->ShowLeadersWindow(); }
};

class MainWindowTest : public GameTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The coded test pictures as BKG.bmp and Balls.bmp in the working folder.
    void WritePictures();
    // Creates and shows the window as the program does, with the four other
    // windows, then moves the game timers onto the virtual clock.
    void Open();
    void CloseWindow();

    // A real mouse press on the board image.
    void Press(int x, int y, Qt::MouseButton button = Qt::LeftButton);
    void PressCell(int32_t x, int32_t y) { Press(6 + 45 * x + 20, 56 + 45 * y + 20); }
    QString Panel(int panel) const;
    int PictureBoxes() const;

    TfrmMain* Window = nullptr;
    TClockedScreen Port;
    TModalWatcher Modals;
    // The modal windows of the start, kept apart from those of the test.
    std::vector<TModalWatcher::TShown> StartBoxes;
};
