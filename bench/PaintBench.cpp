// How much of the board the animation ticks repaint, against the area they
// changed. Runs the real window on its real timers (offscreen platform) in a
// scratch folder and plays a bounce, a walk with its spawn, and a vanish.
//
//   tollyra_paint_bench DATA_DIR
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QPaintEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/GameState.h"
#include "engine/Spawn.h"
#include "platform/Files.h"
#include "storage/SaveGame.h"
#include "ui/BoardInput.h"
#include "ui/Unit1.h"

namespace {

// QRegion keeps its rectangles apart from one another, so the sum of their areas is the pixel
// count. 64-bit sums hold many paints of the whole board.
int64_t Area(const QRegion& region) {
    int64_t area = 0;
    for (const QRect& rect : region) area += static_cast<int64_t>(rect.width()) * rect.height();
    return area;
}

// Hands every request to the window and notes which pixels it changed.
class TRecordingScreen : public TScreen {
public:
    // Must be set before the game draws anything; every override goes through it.
    TfrmMain* Window = nullptr;
    // The union of pixels changed since the last paint of the board; TMeter empties it at each
    // paint.
    QRegion Changed;

    void ResetBoardImage() override {
        Window->ResetBoardImage();
        Changed += Window->Board.Image().rect();
    }
    void DrawBall(int32_t x, int32_t y, int32_t color, int32_t frame) override {
        Window->DrawBall(x, y, color, frame);
        Changed += TBoardImage::CellRect(x, y);
    }
    void EraseBall(int32_t x, int32_t y) override {
        Window->EraseBall(x, y);
        Changed += TBoardImage::CellRect(x, y);
    }
    void DrawNextColors(const int32_t (&colors)[3]) override {
        Window->DrawNextColors(colors);
        for (int i = 0; i < 3; ++i) Changed += TBoardImage::PreviewRect(i);
    }
    void DrawNumber(int32_t left, int32_t top, int32_t number) override {
        Window->DrawNumber(left, top, number);
        // The same box as NumberWidth x NumberHeight.
        Changed += QRect(left, top, 50, 35);
    }
    // These three are passed on but recorded as no change of the board's pixels.
    void TimerSwitched(TimerId id, bool on) override { Window->TimerSwitched(id, on); }
    void SetStatus(int panel, const std::string& text) override { Window->SetStatus(panel, text); }
    void SetBackEnabled(bool enabled) override { Window->SetBackEnabled(enabled); }
};

// Filters the board widget and the game's timers: a timer event counts a tick, and a paint event
// is measured against what changed since the previous paint.
class TMeter : public QObject {
public:
    explicit TMeter(TRecordingScreen& screen) : screen_(screen) {}

    int Ticks = 0;
    int Paints = 0;
    int64_t Painted = 0;
    int64_t Largest = 0;
    int64_t Unchanged = 0;  // repainted although nothing there changed

    void Reset() {
        Ticks = Paints = 0;
        Painted = Largest = Unchanged = 0;
        screen_.Changed = {};
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Only timer events on QTimer objects count, so the board widget's own timer events are
        // not ticks.
        if (event->type() == QEvent::Timer && qobject_cast<QTimer*>(watched)) ++Ticks;
        if (event->type() == QEvent::Paint) {
            const QRegion region = static_cast<QPaintEvent*>(event)->region();
            ++Paints;
            Painted += Area(region);
            Largest = std::max(Largest, Area(region));
            // Pixels painted outside the recorded changes. A paint of two cells where one changed
            // adds 1560.
            Unchanged += Area(region - screen_.Changed);
            screen_.Changed = {};
        }
        // False lets every event reach its object, so the window runs as usual.
        return false;
    }

private:
    TRecordingScreen& screen_;
};

// A nested loop keeps the real timers and paints running for ms milliseconds.
void RunFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void Click(int32_t column, int32_t row) {
    // The offset of 20 lands inside the 39 x 40 cell at column, row.
    BoardMouseDown(BoardLeft + CellPitch * column + 20, BoardTop + CellPitch * row + 20);
}

void Report(const char* what, const TMeter& meter) {
    // Dividing by 1560 turns pixels per tick into cells per tick; with no ticks it reports 0.
    const double perTick = meter.Ticks ? static_cast<double>(meter.Painted) / meter.Ticks : 0.0;
    std::printf("%-28s ticks %3d  paints %3d  repainted %7lld px (%6.0f px/tick = %4.1f cells)  largest %6lld px  "
                "outside the changed cells %lld px\n",
                what, meter.Ticks, meter.Paints, static_cast<long long>(meter.Painted), perTick, perTick / (39 * 40),
                static_cast<long long>(meter.Largest), static_cast<long long>(meter.Unchanged));
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: tollyra_paint_bench DATA_DIR\n");
        return 2;
    }
    // The platform is chosen when QApplication is built, so it must be set first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QDir data(QString::fromLocal8Bit(argv[1]));
    QTemporaryDir work;
    for (const char* name : {"BKG.bmp", "Balls.bmp"})
        QFile::copy(data.filePath(QString::fromLatin1(name)), work.filePath(QString::fromLatin1(name)));
    QDir::setCurrent(work.path());
    // An untouched leader table, so no box waits for a player at the start.
    std::string table = "TollyraLeaders\n";
    // Four variants, each with five places holding "#" and a score of 0.
    for (int variant = 0; variant < 4; ++variant) {
        table += std::to_string(variant) + "\n";
        for (int place = 0; place < 5; ++place) table += "#\n0\n";
    }
    WriteFileAtomically("Leaders.tbl", table);

    TfrmMain window;
    window.show();
    TRecordingScreen screen;
    screen.Window = &window;
    // From here the game's drawing passes through the recording screen.
    SetScreen(&screen);
    TMeter meter(screen);
    // Paints are measured on imgBKG and ticks on every game timer.
    window.imgBKG->installEventFilter(&meter);
    for (int i = 0; i < TimerCount; ++i) window.Timer(static_cast<TimerId>(i))->installEventFilter(&meter);
    std::printf("board image %dx%d = %lld px, one cell 39x40 = 1560 px\n", window.Board.Image().width(),
                window.Board.Image().height(),
                static_cast<long long>(window.Board.Image().width()) * window.Board.Image().height());

    // Start-up paints happen before the first reset and are not counted.
    RunFor(300);
    meter.Reset();
    QuickStart();
    // A new game resets the whole image once, by design; that is not a tick.
    QCoreApplication::processEvents();
    meter.Reset();
    RunFor(600);
    Report("grow-in of a new game", meter);

    // A board with four in a row and a fifth ball that completes it.
    TSavedGame game;
    // The ball at (5, 5) is the one clicked first; moving the ball at (8, 8) to (4, 0) completes
    // the row of colour 2.
    game.Balls = {{0, 0, 2}, {1, 0, 2}, {2, 0, 2}, {3, 0, 2}, {8, 8, 2}, {5, 5, 4}};
    WriteFileAtomically("tollyra.sav", FormatSavedGame(game));
    LoadGame(false);
    // Delivers the repaint of the loaded board before the meter resets.
    QCoreApplication::processEvents();

    meter.Reset();
    Click(5, 5);
    RunFor(1000);
    Report("bounce, 1 s", meter);

    meter.Reset();
    Click(0, 8);
    RunFor(1500);
    Report("walk, spawn and grow-in", meter);

    meter.Reset();
    Click(8, 8);
    Click(4, 0);
    RunFor(2000);
    Report("walk and vanish of five", meter);

    // Detaches the recording screen while it and the window still exist.
    SetScreen(nullptr);
    return 0;
}
