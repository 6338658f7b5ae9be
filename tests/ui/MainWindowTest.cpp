// The main window as the player meets it: its frame and menu, the board's
// hit test, the status texts, the commands and the start without pictures.
#include <QApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QWindow>
#include <QPaintEvent>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <functional>

#include "engine/GameState.h"
#include "storage/Leaders.h"
#include "storage/SaveGame.h"
#include "platform/TestSystem.h"
#include "tests/support/SnapshotGate.h"
#include "tests/ui/TestPictures.h"
#include "tests/ui/WindowTest.h"
#include "ui/AboutBoxUnit.h"
#include "ui/Unit2.h"
#include "ui/Unit3.h"
#include "ui/Unit4.h"

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

bool AnyTimerOn() {
    for (int i = 0; i < TimerCount; ++i)
        if (TimerOn(static_cast<TimerId>(i))) return true;
    return false;
}

// A full board where no two neighbours in any of the four directions share a
// colour, so no move can make a figure.
char Stripe(int x, int y) { return static_cast<char>('0' + (x + 3 * y) % 7); }

TEST_F(MainWindowTest, MenuTreeHasTheCaptionsNamesAndShortcuts) {
    Open();
    struct TItem {
        const char* Name;
        const char* Caption;  // "-": a separator
        QKeySequence Key;
    };
    struct TMenu {
        const char* Name;
        const char* Caption;
        std::vector<TItem> Items;
    };
    const TMenu tree[] = {
        {"mnuFile",
         "&Файл",
         {{"mnuFileNew", "&Новая игра...", {}},
          {"mnuFileQuickStart", "&Быстрый старт", QKeySequence(Qt::CTRL | Qt::Key_S)},
          {"N4", "-", {}},
          {"mnuSave", "&Сохранить", {}},
          {"mnuLoad", "&Загрузить", {}},
          {"N2", "-", {}},
          {"mnuExit", "&Выход", {}}}},
        {"mnuGame", "&Игра", {{"mnuBack", "&Шаг назад", QKeySequence(Qt::CTRL | Qt::Key_B)}}},
        {"mnuHelp",
         "&Справка",
         {{"mnuRules", "&Правила...", {}},
          {"mnuLiders", "&Таблица лидеров...", {}},
          {"N6", "-", {}},
          {"mnuAbout", "&О программе...", {}}}},
    };
    EXPECT_EQ(Window->menuBar()->objectName(), "MainMenu1");
    const QList<QAction*> tops = Window->menuBar()->actions();
    ASSERT_EQ(tops.size(), 3);
    for (int m = 0; m < 3; ++m) {
        QMenu* menu = tops[m]->menu();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->objectName(), tree[m].Name);
        EXPECT_EQ(menu->title(), U(tree[m].Caption));
        const QList<QAction*> items = menu->actions();
        ASSERT_EQ(items.size(), static_cast<qsizetype>(tree[m].Items.size())) << tree[m].Name;
        for (std::size_t i = 0; i < tree[m].Items.size(); ++i) {
            const TItem& expected = tree[m].Items[i];
            SCOPED_TRACE(expected.Name);
            EXPECT_EQ(items[i]->objectName(), expected.Name);
            const bool separator = std::string(expected.Caption) == "-";
            EXPECT_EQ(items[i]->isSeparator(), separator);
            if (!separator) {
                EXPECT_EQ(items[i]->text(), U(expected.Caption));
            }
            EXPECT_EQ(items[i]->shortcut(), expected.Key);
            // Only the step back waits for the first accepted move.
            EXPECT_EQ(items[i]->isEnabled(), expected.Name != std::string("mnuBack"));
        }
    }
}

TEST_F(MainWindowTest, WindowShowsTheWholeBoardAtOneToOneAndCannotResize) {
    Open();
    EXPECT_EQ(Window->windowTitle(), "Tollyra");
    EXPECT_EQ(QApplication::applicationName(), "Tollyra");
    // At (394, 169) it would stick out of the offscreen screen on the right,
    // so only its height stays (OpensWholeOnTheScreen).
    EXPECT_EQ(Window->pos().y(), 169);
    const Qt::WindowFlags flags = Window->windowFlags();
    EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_EQ(Window->minimumSize(), Window->maximumSize());
    EXPECT_EQ(Window->font().family(), "MS Sans Serif");
    EXPECT_EQ(Window->font().pointSize(), 8);

    // Menu, then the image from the client area's top-left corner, then the
    // status bar along the bottom edge; nothing cut, nothing beside.
    const int menu = Window->menuBar()->height();
    EXPECT_EQ(Window->imgBKG->geometry(), QRect(0, menu, 411, 461));
    EXPECT_EQ(Window->StatusBar->geometry().top(), menu + 461);
    EXPECT_EQ(Window->StatusBar->geometry().bottom(), Window->height() - 1);
    EXPECT_EQ(Window->width(), 411);
    EXPECT_EQ(Window->StatusPanels[0]->width(), 70);
    EXPECT_EQ(Window->StatusPanels[0]->parentWidget(), Window->StatusBar);
    EXPECT_GT(Window->StatusPanels[1]->width(), 200);
}

TEST_F(MainWindowTest, RealTimersStartAndStopAsTheEngineSwitches) {
    Window = new TfrmMain;
    const TimerId ids[] = {TimerId::jumpTimer, TimerId::disappearTimer, TimerId::appearTimer,
                           TimerId::initAppear, TimerId::moveTimer,     TimerId::AddBalls};
    for (const TimerId id : ids) {
        QTimer* timer = Window->Timer(id);
        EXPECT_EQ(timer->objectName(), TimerName(id));
        EXPECT_EQ(timer->timerType(), Qt::PreciseTimer);
        EXPECT_EQ(timer->interval(), TimerInterval(id));
        // The first game switched only initAppear on.
        EXPECT_EQ(timer->isActive(), id == TimerId::initAppear) << TimerName(id);
    }

    // A switch-on of a running timer keeps its period.
    const int running = Window->initAppear->timerId();
    Window->TimerSwitched(TimerId::initAppear, true);
    EXPECT_EQ(Window->initAppear->timerId(), running);

    // The tick of the real timer runs the game's tick: the grow-in starts.
    QTimerEvent tick(running);
    QCoreApplication::sendEvent(Window->initAppear, &tick);
    EXPECT_FALSE(Window->initAppear->isActive());
    EXPECT_TRUE(Window->appearTimer->isActive());
    EXPECT_EQ(AppearCount, 3);
}

// Every ball of a full board answers the click that selects it.
TEST_F(MainWindowTest, HitTestMapsPixelsToCellsAndIgnoresTheRest) {
    Open();
    EmptyBoard();
    for (int32_t y = 0; y < 9; ++y)
        for (int32_t x = 0; x < 9; ++x) Put(x, y, 0);
    struct TCase {
        int X, Y;
        int Column, Row;  // -1: ignored
    };
    const TCase cases[] = {
        {6, 56, 0, 0},    {50, 100, 0, 0},  {51, 101, 1, 1},  {44, 95, 0, 0},   {45, 56, 0, 0},
        {5, 200, -1, -1}, {200, 55, -1, -1}, {411, 200, -1, -1}, {1, 1, -1, -1}, {410, 460, 8, 8},
        {366, 416, 8, 8}, {365, 415, 7, 7}, {410, 100, 8, 0},  {100, 461, -1, -1}, {-1, 100, -1, -1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.X) + ", " + std::to_string(c.Y));
        SelectedBall = -1;
        SetTimer(TimerId::jumpTimer, false);
        Press(c.X, c.Y);
        if (c.Column < 0) {
            EXPECT_EQ(SelectedBall, -1);
        } else {
            ASSERT_NE(SelectedBall, -1);
            EXPECT_EQ(Balls[SelectedBall]->X, c.Column);
            EXPECT_EQ(Balls[SelectedBall]->Y, c.Row);
        }
    }
}

TEST_F(MainWindowTest, EveryMouseButtonClicksAlike) {
    Open();
    EmptyBoard();
    Put(0, 0, 1);
    Put(3, 3, 2);
    for (const Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
        SCOPED_TRACE(button);
        Press(26, 76, button);
        EXPECT_EQ(SelectedBall, 0);
        PressCell(3, 3);
        EXPECT_EQ(SelectedBall, 1);
    }
    Press(26, 76, Qt::RightButton);
    PressCell(0, 4);
    EXPECT_TRUE(TimerOn(TimerId::moveTimer));
}

TEST_F(MainWindowTest, StatusTextsThroughTurnsAndTheGameEnd) {
    Open();
    EXPECT_EQ(Panel(0), U("Линии"));
    EXPECT_EQ(Panel(1), "");
    RunUntilIdle();
    EmptyBoard();
    PutPicture({"1........", ".........", ".........", ".........", ".........", ".........", ".........",
                "........2", ".......2."});

    // A click on a free cell without a selection writes nothing.
    Window->SetStatus(1, "before");
    PressCell(4, 4);
    EXPECT_EQ(Panel(1), "before");

    PressCell(0, 0);
    PressCell(8, 8);
    EXPECT_EQ(Panel(1), "Wrong move!");
    PressCell(0, 0);
    PressCell(4, 4);
    EXPECT_EQ(Panel(1), "");
    RunUntilIdle();
    EXPECT_EQ(FindBallAt(4, 4), 0);
    EXPECT_TRUE(Window->mnuBack->isEnabled());

    // Told once the file is written, through the writer's queued call.
    Window->mnuSave->trigger();
    ASSERT_TRUE(FinishFileWrites(std::chrono::minutes(1)));
    QCoreApplication::processEvents();
    EXPECT_EQ(Panel(1), U("Игра сохранена"));

    // The game ends when the spawn step finds 3 free cells.
    EmptyBoard();
    for (int32_t y = 0; y < 9; ++y)
        for (int32_t x = 0; x < 9; ++x)
            if (y < 8 || x < 6) Put(x, y, Stripe(x, y) - '0');
    PressCell(5, 8);
    PressCell(6, 8);
    RunUntilIdle();
    EXPECT_EQ(Modals.Count("End Game"), 1);
    EXPECT_EQ(Panel(1), "You lost the game");
    // The new game after it names the variant again and keeps the message.
    EXPECT_EQ(BallCount, 3);
    EXPECT_EQ(Panel(0), U("Линии"));
    EXPECT_FALSE(Window->mnuBack->isEnabled());
    EXPECT_SOUND();
}

TEST_F(MainWindowTest, ClickDuringAVanishChangesNothing) {
    Open();
    RunUntilIdle();
    EmptyBoard();
    PutPicture({"3333.3...", ".........", ".........", ".........", ".........", ".........", ".........",
                ".........", "........."});
    PressCell(5, 0);
    PressCell(4, 0);
    Run(60);
    ASSERT_TRUE(TimerOn(TimerId::disappearTimer));
    const int32_t removals = RemovalCount;
    const QImage before = Window->Board.Image();
    PressCell(0, 1);
    PressCell(0, 0);
    EXPECT_EQ(SelectedBall, -1);
    EXPECT_EQ(RemovalCount, removals);
    EXPECT_EQ(Window->Board.Image(), before);
    RunUntilIdle();
    EXPECT_EQ(BallCount, 0) << "a figure brings no new balls";
}

TEST_F(MainWindowTest, ShortcutsStartANewGameAndStepBackOnlyWhenEnabled) {
    Open();
    QApplication::setActiveWindow(Window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window));
    RunUntilIdle();
    TBall* first = Balls[0];
    QTest::keyClick(Window, Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(Balls[0], first) << "the step back is disabled after the start";
    EXPECT_EQ(Modals.Shown.size(), 0u);

    Score = 40;
    QTest::keyClick(Window, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(Score, 0);
    EXPECT_TRUE(TimerOn(TimerId::initAppear));
    EXPECT_EQ(Modals.Shown.size(), 0u) << "Ctrl+S is the quick start, not saving";
    EXPECT_FALSE(std::filesystem::exists("tollyra.sav"));
}

// Key presses as the system delivers them: the letter the layout typed and
// where the key sits, by its PC scan code (S is 31, B is 48, D is 32). A
// Latin letter meets Qt's shortcuts first, which must then stay the only
// taker.
struct TKeyCase {
    const char* Name;
    int Key;
    Qt::KeyboardModifiers Modifiers;
    quint32 ScanCode;
    int QuickStarts, StepsBack;
};

const TKeyCase KeyCases[] = {
    {"ru: Ctrl+ы", 0x42B, Qt::ControlModifier, 31, 1, 0},
    {"ru: Ctrl+и", 0x418, Qt::ControlModifier, 48, 0, 1},
    {"ru phonetic: Ctrl+с", 0x421, Qt::ControlModifier, 31, 1, 0},
    {"ru phonetic: Ctrl+б", 0x411, Qt::ControlModifier, 48, 0, 1},
    {"us: Ctrl+S, once", Qt::Key_S, Qt::ControlModifier, 31, 1, 0},
    {"us: Ctrl+B, once", Qt::Key_B, Qt::ControlModifier, 48, 0, 1},
    {"dvorak: Ctrl+O on the key of S", Qt::Key_O, Qt::ControlModifier, 31, 0, 0},
    {"ru: Ctrl+Shift+Ы", 0x42B, Qt::ControlModifier | Qt::ShiftModifier, 31, 0, 0},
    {"ru: Ctrl+Alt+ы", 0x42B, Qt::ControlModifier | Qt::AltModifier, 31, 0, 0},
    {"ru: ы alone", 0x42B, Qt::NoModifier, 31, 0, 0},
    {"ru: Ctrl+в on the key of D", 0x412, Qt::ControlModifier, 32, 0, 0},
    {"Ctrl+ы from a platform without key codes", 0x42B, Qt::ControlModifier, 0, 0, 0},
    {"Ctrl+digit on the key of S", Qt::Key_1, Qt::ControlModifier, 31, 0, 0},
};

TEST_F(MainWindowTest, ShortcutsGoByTheKeyUnderALayoutWithoutLatinLetters) {
    Open();
    QApplication::setActiveWindow(Window);
    RunUntilIdle();
    QSignalSpy quickStarts(Window->mnuFileQuickStart, &QAction::triggered);
    QSignalSpy stepsBack(Window->mnuBack, &QAction::triggered);
    auto press = [this](int key, Qt::KeyboardModifiers modifiers, quint32 scanCode) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers, scanCode ? NativeKeyCode(scanCode) : 0, 0, 0);
        QApplication::sendEvent(Window, &event);
    };
    for (const TKeyCase& c : KeyCases) {
        SCOPED_TRACE(c.Name);
        // A move, so the step back is there to take.
        EmptyBoard();
        PutPicture({"1........", ".........", ".........", ".........", ".........", ".........", ".........",
                    ".........", "........."});
        PressCell(0, 0);
        PressCell(4, 4);
        RunUntilIdle();
        ASSERT_TRUE(Window->mnuBack->isEnabled());
        quickStarts.clear(), stepsBack.clear();
        press(c.Key, c.Modifiers, c.ScanCode);
        EXPECT_EQ(quickStarts.count(), c.QuickStarts);
        EXPECT_EQ(stepsBack.count(), c.StepsBack);
        if (c.StepsBack) {
            EXPECT_TRUE(FindBallAt(0, 0) != -1 && FindBallAt(4, 4) == -1) << "the move is taken back";
        }
        if (c.QuickStarts) {
            EXPECT_EQ(BallCount, 3) << "a new game";
        }
        RunUntilIdle();
    }
    // A new game disables the step back; its key then does nothing.
    Window->mnuFileQuickStart->trigger();
    stepsBack.clear();
    press(0x418, Qt::ControlModifier, 56);
    EXPECT_EQ(stepsBack.count(), 0);
    EXPECT_EQ(Modals.Shown.size(), 0u);
}

struct TPictureCase {
    const char* Name;
    void (*Spoil)();
};

void Remove(const char* name) { std::filesystem::remove(name); }
void WriteText(const char* name, const char* text) { std::ofstream(name, std::ios::trunc) << text; }

const TPictureCase PictureCases[] = {
    {"no BKG.bmp", [] { Remove("BKG.bmp"); }},
    {"no pictures", [] { Remove("BKG.bmp"), Remove("Balls.bmp"); }},
    {"no Balls.bmp", [] { Remove("Balls.bmp"); }},
    {"BKG.bmp is text", [] { WriteText("BKG.bmp", "not a bitmap\n"); }},
    {"Balls.bmp is cut short", [] { std::filesystem::resize_file("Balls.bmp", 300); }},
    {"Balls.bmp is a folder", [] { Remove("Balls.bmp"), std::filesystem::create_directory("Balls.bmp"); }},
    {"BKG.bmp is a pipe", [] { Remove("BKG.bmp"), MakeFifo("BKG.bmp"); }},
    {"Balls.bmp too small", [] { CodedSheet(400, 280).save(QStringLiteral("Balls.bmp"), "BMP"); }},
    {"BKG.bmp too small", [] { CodedBackground(300, 300).save(QStringLiteral("BKG.bmp"), "BMP"); }},
};

class PictureTest : public MainWindowTest, public ::testing::WithParamInterface<TPictureCase> {};

// The box is shown once, and the game plays on the program's own pictures.
TEST_P(PictureTest, BrokenPicturesShowOneBoxAndTheGameStillPlays) {
    GetParam().Spoil();
    Open();
    EXPECT_EQ(PictureBoxes(), 1);
    for (const auto& shown : StartBoxes)
        if (shown.Text == U("Не удалось загрузить изображения")) {
            EXPECT_EQ(shown.Title, U("Ошибка"));
        }
    const QImage& image = Window->Board.Image();
    EXPECT_GE(image.width(), 405);
    EXPECT_GE(image.height(), 456);
    EXPECT_EQ(Window->imgBKG->size(), image.size());
    EXPECT_EQ(Panel(0), U("Линии"));

    // The three balls grow in and one of them walks.
    RunUntilIdle();
    ASSERT_EQ(BallCount, 3);
    int32_t target = 0;
    while (FreeCells[target] == 0) ++target;
    const QImage empty = image.copy(TBoardImage::CellRect(target % 9, target / 9));
    PressCell(Balls[0]->X, Balls[0]->Y);
    PressCell(target % 9, target / 9);
    RunUntilIdle();
    EXPECT_NE(FindBallAt(target % 9, target / 9), -1);
    EXPECT_NE(Window->Board.Image().copy(TBoardImage::CellRect(target % 9, target / 9)), empty);
    EXPECT_SOUND();
}

INSTANTIATE_TEST_SUITE_P(Pictures, PictureTest, ::testing::ValuesIn(PictureCases),
                         [](const auto& info) {
                             std::string name;
                             for (const char* c = info.param.Name; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             return name;
                         });

TEST_F(MainWindowTest, GoodPicturesShowNoBoxAndFillTheBoard) {
    Open();
    EXPECT_EQ(PictureBoxes(), 0);
    EXPECT_EQ(Window->Board.BackgroundBitmap, CodedBackground());
    EXPECT_EQ(Window->Board.BallsBitmap, CodedSheet());
}

// A command in the middle of a turn ends it: no later tick or click acts on
// the board that was replaced.
TEST_F(MainWindowTest, CommandsDuringATurnEndItFirst) {
    struct TCase {
        const char* Name;
        std::function<void()> Start;
    };
    const TCase moments[] = {
        {"walk", [this] { PressCell(0, 0), PressCell(8, 0), Run(120); }},
        {"selection", [this] { PressCell(0, 0), Run(250); }},
        {"vanish", [this] { PressCell(0, 1), PressCell(4, 0), Run(400); }},
        {"spawn pending beside the vanish", [this] { PressCell(0, 1), PressCell(4, 0), Run(780); }},
        {"grow-in", [this] { Window->mnuFileQuickStart->trigger(), Window->SetBackEnabled(true), Run(130); }},
    };
    for (const TCase& moment : moments) {
        for (QAction* TfrmMain::*command : {&TfrmMain::mnuFileQuickStart, &TfrmMain::mnuBack}) {
            SCOPED_TRACE(moment.Name);
            if (!Window) Open();
            RunUntilIdle();
            EmptyBoard();
            PutPicture({"3333.....", "3........", ".........", ".........", ".........", ".........",
                        ".........", ".........", "........."});
            ASSERT_TRUE(SaveGame(true));
            Window->SetBackEnabled(true);
            moment.Start();
            (Window->*command)->trigger();
            EXPECT_SOUND();
            EXPECT_FALSE(TimerOn(TimerId::moveTimer));
            EXPECT_FALSE(TimerOn(TimerId::disappearTimer));
            EXPECT_EQ(SelectedBall, -1);
            RunUntilIdle();
            EXPECT_SOUND();
            if (command == &TfrmMain::mnuBack) {
                EXPECT_EQ(BallCount, 5) << "the snapshot, untouched by the turn";
                EXPECT_NE(FindBallAt(0, 1), -1);
            } else {
                EXPECT_EQ(Score, 0);
            }
            CloseWindow();
        }
    }
}

// The move's snapshot hangs on the disk: the window plays the turn out. When
// the write then fails with no timer running, the window's own queued call
// takes the step back away with its box.
TEST_F(MainWindowTest, ASnapshotThatHangsThenFailsIsToldByTheWindow) {
    TSnapshotGate gate;
    SetSnapshotWriteForTests([&gate](const std::string& text) { return gate.Write(text); });
    Open();
    RunUntilIdle();
    EmptyBoard();
    Put(0, 0, 1);
    PressCell(0, 0);
    PressCell(8, 0);
    gate.WaitStarted(1);
    EXPECT_TRUE(Window->mnuBack->isEnabled());
    RunUntilIdle();
    EXPECT_EQ(FindBallAt(8, 0), 0) << "the walk ended while the write hung";
    EXPECT_FALSE(AnyTimerOn());

    gate.Open(false);
    ASSERT_TRUE(FinishFileWrites(std::chrono::minutes(1)));
    EXPECT_TRUE(Window->mnuBack->isEnabled());
    QCoreApplication::processEvents();
    EXPECT_EQ(Modals.Count(U("Не удалось записать ход для отмены: шаг назад недоступен.")), 1);
    EXPECT_FALSE(Window->mnuBack->isEnabled());
}

TEST_F(MainWindowTest, RefusedLoadLeavesTheWalkGoingOn) {
    Open();
    RunUntilIdle();
    EmptyBoard();
    Put(0, 0, 1);
    PressCell(0, 0);
    PressCell(8, 0);
    Run(120);
    Window->mnuLoad->trigger();
    EXPECT_EQ(Modals.Count(U("Ошибка при загрузке игры!")), 1);
    RunUntilIdle();
    EXPECT_NE(FindBallAt(8, 0), -1);
    EXPECT_SOUND();
}

TEST_F(MainWindowTest, SavedGameLoadsIntoTheWindow) {
    Open();
    RunUntilIdle();
    EmptyBoard();
    Put(2, 2, 4);
    Score = 12;
    Window->mnuSave->trigger();
    Window->mnuFileQuickStart->trigger();
    Window->mnuLoad->trigger();
    EXPECT_EQ(Score, 12);
    EXPECT_EQ(BallCount, 1);
    // Loaded balls are drawn at rest at once.
    const QRect cell = TBoardImage::CellRect(2, 2);
    EXPECT_EQ(Window->Board.Image().pixel(cell.topLeft()), SheetPixel(1, 160));
}

TEST_F(MainWindowTest, ClosingEndsTheTurnAndDestroysEveryBall) {
    Open();
    RunUntilIdle();
    EmptyBoard();
    Put(0, 0, 1);
    Put(5, 5, 2);
    PressCell(0, 0);
    PressCell(8, 0);
    QSignalSpy closed(Window, &TfrmMain::closed);
    Window->mnuExit->trigger();
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(Window->isVisible());
    EXPECT_EQ(BallCount, 0);
    EXPECT_FALSE(AnyTimerOn());
    for (int i = 0; i < TimerCount; ++i) EXPECT_FALSE(Window->Timer(static_cast<TimerId>(i))->isActive());
    EXPECT_TRUE(RunUntilIdle());
    QCoreApplication::processEvents();
}

TEST_F(MainWindowTest, DestroyedWindowIsNoLongerTheScreen) {
    Window = new TfrmMain;
    EXPECT_EQ(&::Screen(), static_cast<TScreen*>(Window));
    delete Window;
    Window = nullptr;
    EXPECT_NE(&::Screen(), nullptr);
    EXPECT_EQ(BallCount, 0);
    EXPECT_FALSE(AnyTimerOn());
    ::Screen().DrawBall(0, 0, 0, 0);  // the port that does nothing
}

TEST_F(MainWindowTest, AboutMakesAFreshBoxEachTime) {
    Open();
    Window->mnuAbout->trigger();
    Window->mnuAbout->trigger();
    ASSERT_EQ(Modals.Dialogs.size(), 2u);
    for (const auto& box : Modals.Dialogs) EXPECT_TRUE(box.isNull()) << "destroyed once closed";
    EXPECT_EQ(Modals.Shown[0].Class, "TAboutBox");
    EXPECT_EQ(Modals.Shown[1].Class, "TAboutBox");
    EXPECT_EQ(AboutBox, nullptr);
}

// The icon set once on the application reaches the main window and every
// dialog, in each size a frame or task bar may ask for.
TEST_F(MainWindowTest, EveryWindowShowsTheProgramIcon) {
    Open();
    TAboutBox about(Window);
    const QList<QWidget*> windows = {Window, frmNew, frmLeaders, frmRules, &about};
    for (QWidget* window : windows) {
        SCOPED_TRACE(window->metaObject()->className());
        const QList<QSize> sizes = window->windowIcon().availableSizes();
        for (const int size : {16, 24, 32, 48, 64}) EXPECT_TRUE(sizes.contains(QSize(size, size))) << size;
        EXPECT_FALSE(window->windowIcon().pixmap(32).toImage().pixelColor(16, 16).alpha() == 0);
    }
}

TEST_F(MainWindowTest, RulesStayOpenBesideTheGame) {
    Open();
    Window->mnuRules->trigger();
    Window->mnuRules->trigger();
    EXPECT_TRUE(frmRules->isVisible());
    EXPECT_FALSE(frmRules->isModal());
    EXPECT_TRUE(Modals.Shown.empty());
    EXPECT_EQ(Window->findChildren<TfrmRules*>().size(), 1);
    RunUntilIdle();
    PressCell(Balls[0]->X, Balls[0]->Y);
    EXPECT_EQ(SelectedBall, 0);
}

TEST_F(MainWindowTest, NewGameAndLeadersOpenTheirDialogsModally) {
    Open();
    Window->mnuFileNew->trigger();
    Window->mnuLiders->trigger();
    // The leader table shown at a game's end goes through the same command.
    ::Screen().ShowLeadersWindow();
    ASSERT_EQ(Modals.Shown.size(), 3u);
    EXPECT_EQ(Modals.Shown[0].Class, "TfrmNew");
    EXPECT_EQ(Modals.Shown[1].Class, "TfrmLeaders");
    EXPECT_EQ(Modals.Shown[2].Class, "TfrmLeaders");
}

TEST_F(MainWindowTest, NamePromptConvertsWindows1251BothWays) {
    Open();
    struct TCase {
        const char* Start;           // Windows-1251 bytes
        std::optional<QString> Answer;
        const char* Result;          // Windows-1251 bytes
    };
    const TCase cases[] = {
        {"\xC8\xE2\xE0\xED", U("Пётр €"), "\xCF\xB8\xF2\xF0 \x88"},
        // Characters outside the code page become '?', one for each.
        {"", U("A😀\u4E2Dz"), "A??z"},
        {"abc", std::nullopt, "abc"},
        {"", QString(300, QChar('x')), nullptr},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Start);
        Modals.Shown.clear();
        Modals.Answers = {c.Answer};
        std::string text = c.Start;
        const bool ok = ::Screen().PromptName("Caption", "Prompt", text);
        ASSERT_EQ(Modals.Shown.size(), 1u);
        EXPECT_EQ(Modals.Shown[0].Title, "Caption");
        EXPECT_EQ(Modals.Shown[0].Text, "Prompt");
        EXPECT_EQ(Modals.Shown[0].MaxLength, 255);
        EXPECT_EQ(ok, c.Answer.has_value());
        EXPECT_EQ(text, c.Result ? std::string(c.Result) : std::string(255, 'x'));
    }
    Modals.Shown.clear();
    Modals.Answers = {std::nullopt};
    std::string name = "\xC8\xE2\xE0\xED";
    ::Screen().PromptName("", "", name);
    EXPECT_EQ(Modals.Shown[0].Value, U("Иван"));
}

// Only the cells that a tick changed are repainted, never the whole board.
TEST_F(MainWindowTest, TicksRepaintOnlyTheCellsTheyChange) {
    struct TPaints : QObject {
        QRegion Painted;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint) Painted += static_cast<QPaintEvent*>(event)->region();
            return false;
        }
    } paints;
    Open();
    Window->imgBKG->installEventFilter(&paints);
    QCoreApplication::processEvents();
    paints.Painted = {};

    Run(80 + 40);  // initAppear, then the first grow-in tick
    QCoreApplication::processEvents();
    QRegion cells;
    for (int32_t i = 0; i < 3; ++i) cells += TBoardImage::CellRect(Balls[i]->X, Balls[i]->Y);
    EXPECT_EQ(paints.Painted, cells);
}

}  // namespace

namespace {

// Qt's warnings while a test runs, such as a refused second exec().
std::vector<QString> Warnings;

void NoteWarning(QtMsgType type, const QMessageLogContext&, const QString& message) {
    // The offscreen platform's notes on what it cannot do are no fault.
    if (message.startsWith(QStringLiteral("This plugin does not support"))) return;
    if (type != QtDebugMsg && type != QtInfoMsg) Warnings.push_back(message);
}

// The last move of a game: three cells stay free, so the spawn step after the
// walk from (5, 8) to (6, 8) ends the game; the score earns a place.
class GameEndTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        Warnings.clear();
        previous_ = qInstallMessageHandler(NoteWarning);
        Open();
        RunUntilIdle();
        EmptyBoard();
        for (int32_t y = 0; y < 9; ++y)
            for (int32_t x = 0; x < 9; ++x)
                if (y < 8 || x < 6) Put(x, y, Stripe(x, y) - '0');
        Score = 10;
        Modals.Answers.push_back(QStringLiteral("Nemo"));
    }
    void TearDown() override {
        qInstallMessageHandler(previous_);
        MainWindowTest::TearDown();
    }
    void LastMove() {
        PressCell(5, 8);
        PressCell(6, 8);
    }

private:
    QtMessageHandler previous_ = nullptr;
};

TEST_F(GameEndTest, BehindTheLeadersWindowTheNewGameWaitsForItsClosing) {
    Modals.KeepOpen = [](QDialog* dialog) { return dialog == frmLeaders; };
    auto* names = frmLeaders->findChild<QLabel*>("lblLName1");
    int32_t ballsWhileOpen = -1;
    QString nameWhileOpen;
    bool endedBehind = false;
    // The game end's leaders command, once the box and the prompt are gone,
    // finds the window open: the player reads it, then closes it.
    QTimer reader;
    reader.setInterval(0);
    QObject::connect(&reader, &QTimer::timeout, [&] {
        if (!frmLeaders->isVisible() || LeaderName[gtLines][0] != "Nemo") return;
        reader.stop();
        ballsWhileOpen = BallCount;
        nameWhileOpen = names->text();
        frmLeaders->findChild<QPushButton*>("btnOk")->click();
    });
    LastMove();
    // Within the half second before the spawn, the player opens the table.
    QTimer::singleShot(0, frmLeaders, [&] {
        reader.start();
        Run(1000);
        endedBehind = true;
    });
    Window->mnuLiders->trigger();

    EXPECT_TRUE(endedBehind);
    EXPECT_EQ(Modals.Count("End Game"), 1);
    EXPECT_EQ(nameWhileOpen, "Nemo");
    EXPECT_GT(ballsWhileOpen, 70) << "the old game stays until the window closes";
    int leadersShown = 0;
    for (const auto& shown : Modals.Shown) leadersShown += shown.Class == "TfrmLeaders";
    EXPECT_EQ(leadersShown, 1) << "one window, shown once";
    EXPECT_FALSE(frmLeaders->isVisible());
    RunUntilIdle();
    EXPECT_EQ(BallCount, 3);
    EXPECT_EQ(Score, 0);
    EXPECT_TRUE(Warnings.empty()) << Warnings.front().toStdString();
    EXPECT_SOUND();
}

// Behind the other windows the game end runs its course at once: its box,
// the prompt and the leaders window on top, then the new game, while the
// window stays open until the player closes it.
TEST_F(GameEndTest, BehindAnyOtherWindowTheGameEndRunsItsCourse) {
    struct TCase {
        const char* Name;
        std::function<bool(QDialog*)> Kept;
        std::function<void()> Open;
    };
    const TCase cases[] = {
        {"new game", [](QDialog* d) { return d == frmNew; }, [this] { Window->mnuFileNew->trigger(); }},
        {"About", [](QDialog* d) { return qobject_cast<TAboutBox*>(d) != nullptr; },
         [this] { Window->mnuAbout->trigger(); }},
        {"message box", [](QDialog* d) { return qobject_cast<QMessageBox*>(d) && d->windowTitle() == U("Ошибка"); },
         [this] { Window->mnuLoad->trigger(); }},
        {"rules", nullptr, [this] { Window->mnuRules->trigger(); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        if (!Window) SetUp();
        Modals.KeepOpen = c.Kept;
        std::vector<QString> order;
        bool openMeanwhile = false;
        LastMove();
        auto behind = [&] {
            QWidget* kept = frmRules;
            for (const auto& dialog : Modals.Dialogs)
                if (dialog && c.Kept && c.Kept(dialog)) kept = dialog;
            Run(1000);
            openMeanwhile = kept->isVisible();
            for (const auto& shown : Modals.Shown) order.push_back(shown.Class);
            EXPECT_EQ(BallCount, 3) << "the new game started";
            // As the player closes it: Escape or the close box end a box
            // without an answer.
            if (auto* dialog = qobject_cast<QDialog*>(kept)) dialog->reject();
            else kept->close();
        };
        if (c.Kept) {
            QTimer::singleShot(0, Window, behind);
            c.Open();
        } else {
            c.Open();
            behind();
        }
        EXPECT_TRUE(openMeanwhile);
        // The kept window, the game end's box, the prompt, the new entry.
        ASSERT_EQ(order.size(), c.Kept ? 4u : 3u);
        EXPECT_EQ(order[order.size() - 3], "QMessageBox");
        EXPECT_EQ(order[order.size() - 2], "QInputDialog");
        EXPECT_EQ(order[order.size() - 1], "TfrmLeaders");
        EXPECT_EQ(LeaderName[gtLines][0], "Nemo");
        EXPECT_TRUE(Warnings.empty()) << Warnings.front().toStdString();
        EXPECT_SOUND();
        Modals.KeepOpen = nullptr;
        TearDown();
        Window = nullptr;
    }
}

// The offscreen screen is 800 pixels wide: at (394, 169) the window sticks
// out on the right, so it moves left just that far and keeps its height.
TEST_F(MainWindowTest, OpensWholeOnTheScreen) {
    Open();
    const QRect screen = Window->screen()->availableGeometry();
    const QRect outer = Window->geometry().marginsAdded(Window->windowHandle()->frameMargins());
    ASSERT_GT(394 + outer.width(), screen.right() + 1);
    EXPECT_TRUE(screen.contains(outer));
    EXPECT_EQ(outer.right(), screen.right());
    EXPECT_EQ(outer.top(), 169);
}

}  // namespace
