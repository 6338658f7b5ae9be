#include "ui/Unit1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>
#include <QTimer>
#include <ctime>
#include <memory>

#include "engine/GameState.h"
#include "engine/Spawn.h"
#include "storage/BackgroundWriter.h"
#include "storage/Leaders.h"
#include "storage/SaveGame.h"
#include "ui/AboutBoxUnit.h"
#include "ui/BoardInput.h"
#include "ui/BoardPictures.h"
#include "ui/Codepage.h"
#include "ui/Forms.h"
#include "platform/KeyPosition.h"
#include "ui/Unit2.h"
#include "ui/Unit3.h"
#include "ui/Unit4.h"

TfrmMain* frmMain = nullptr;

namespace {

constexpr int NameLimit = 255;

// The keys of S and B on a PC keyboard (scan code set 1): where Ctrl+S and
// Ctrl+B are under any layout.
constexpr uint32_t KeyS = 0x1F, KeyB = 0x30;

QString Text(const std::string& utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

}  // namespace

TfrmMain::TfrmMain(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("Tollyra"));
    // A fixed single border with the system menu and the close box only.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    UseFormFont(this);
    CreateMenu();
    imgBKG = new TBoardView(Board, this);
    imgBKG->setObjectName(QStringLiteral("imgBKG"));
    setCentralWidget(imgBKG);
    connect(imgBKG, &TBoardView::mouseDown, this, &TfrmMain::imgBKGMouseDown);
    connect(imgBKG, &TBoardView::ratioChanged, this, &TfrmMain::MatchRatio);
    CreateStatusBar();
    CreateTimers();
    OpenAt(this, {394, 169});
    try {
        FormCreate();
    } catch (...) {
        // No destructor runs for a window whose construction failed: leave
        // nothing of the game pointing at it.
        SetScreen(nullptr);
        ClearBalls();
        throw;
    }
}

TfrmMain::~TfrmMain() {
    SetWriteWake(nullptr);
    // From here on the engine must not reach this window, whatever is left.
    if (&Screen() == this) SetScreen(nullptr);
    ClearBalls();
    if (frmMain == this) frmMain = nullptr;
}

void TfrmMain::CreateMenu() {
    MainMenu1 = menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    auto menu = [this](const char* name, const char* caption) {
        QMenu* item = MainMenu1->addMenu(QString::fromUtf8(caption));
        item->setObjectName(QString::fromUtf8(name));
        return item;
    };
    auto item = [this](QMenu* owner, const char* name, const char* caption, void (TfrmMain::*handler)()) {
        QAction* action = owner->addAction(QString::fromUtf8(caption));
        action->setObjectName(QString::fromUtf8(name));
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    auto separator = [](QMenu* owner, const char* name) {
        QAction* line = owner->addSeparator();
        line->setObjectName(QString::fromUtf8(name));
        return line;
    };

    mnuFile = menu("mnuFile", "&Файл");
    mnuFileNew = item(mnuFile, "mnuFileNew", "&Новая игра...", &TfrmMain::mnuFileNewClick);
    mnuFileQuickStart = item(mnuFile, "mnuFileQuickStart", "&Быстрый старт", &TfrmMain::mnuFileQuickStartClick);
    mnuFileQuickStart->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    N4 = separator(mnuFile, "N4");
    mnuSave = item(mnuFile, "mnuSave", "&Сохранить", &TfrmMain::mnuSaveClick);
    mnuLoad = item(mnuFile, "mnuLoad", "&Загрузить", &TfrmMain::mnuLoadClick);
    N2 = separator(mnuFile, "N2");
    mnuExit = item(mnuFile, "mnuExit", "&Выход", &TfrmMain::mnuExitClick);

    mnuGame = menu("mnuGame", "&Игра");
    mnuBack = item(mnuGame, "mnuBack", "&Шаг назад", &TfrmMain::mnuBackClick);
    mnuBack->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));

    mnuHelp = menu("mnuHelp", "&Справка");
    mnuRules = item(mnuHelp, "mnuRules", "&Правила...", &TfrmMain::mnuRulesClick);
    mnuLiders = item(mnuHelp, "mnuLiders", "&Таблица лидеров...", &TfrmMain::mnuLidersClick);
    N6 = separator(mnuHelp, "N6");
    mnuAbout = item(mnuHelp, "mnuAbout", "&О программе...", &TfrmMain::mnuAboutClick);
}

void TfrmMain::CreateStatusBar() {
    StatusBar = statusBar();
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    // The window does not resize, so a size grip would only mislead.
    StatusBar->setSizeGripEnabled(false);
    for (int panel = 0; panel < 2; ++panel) {
        StatusPanels[panel] = new QLabel(StatusBar);
        StatusPanels[panel]->setObjectName(QStringLiteral("StatusPanel%1").arg(panel));
        StatusPanels[panel]->setTextFormat(Qt::PlainText);
    }
    StatusPanels[0]->setFixedWidth(70);
    StatusBar->addWidget(StatusPanels[0]);
    StatusBar->addWidget(StatusPanels[1], 1);
}

void TfrmMain::CreateTimers() {
    auto timer = [this](TimerId id, void (TfrmMain::*handler)()) {
        auto* made = new QTimer(this);
        made->setObjectName(QString::fromUtf8(TimerName(id)));
        made->setTimerType(Qt::PreciseTimer);
        made->setInterval(TimerInterval(id));
        connect(made, &QTimer::timeout, this, handler);
        return made;
    };
    jumpTimer = timer(TimerId::jumpTimer, &TfrmMain::jumpTimerTimer);
    disappearTimer = timer(TimerId::disappearTimer, &TfrmMain::disappearTimerTimer);
    appearTimer = timer(TimerId::appearTimer, &TfrmMain::appearTimerTimer);
    initAppear = timer(TimerId::initAppear, &TfrmMain::initAppearTimer);
    moveTimer = timer(TimerId::moveTimer, &TfrmMain::moveTimerTimer);
    AddBalls = timer(TimerId::AddBalls, &TfrmMain::AddBallsTimer);
}

QTimer* TfrmMain::Timer(TimerId id) const {
    switch (id) {
        case TimerId::jumpTimer: return jumpTimer;
        case TimerId::disappearTimer: return disappearTimer;
        case TimerId::appearTimer: return appearTimer;
        case TimerId::initAppear: return initAppear;
        case TimerId::moveTimer: return moveTimer;
        case TimerId::AddBalls: return AddBalls;
    }
    return nullptr;
}

void TfrmMain::FormCreate() {
    SetScreen(this);
    // Neither a move nor "Сохранить" waits for the disk: the files are
    // written beside the window, which hears how it went through a queued
    // call.
    WriteFilesInBackground(true);
    SetWriteWake([this] { QMetaObject::invokeMethod(this, &TfrmMain::FileWriteEnded, Qt::QueuedConnection); });
    SeedRandom(static_cast<uint32_t>(std::time(nullptr)));
    LoadPictures();
    LoadLeaders();
    SizeBoard();
    // The screen the window will open on; the board view checks again each
    // time it paints.
    MatchRatio(imgBKG->devicePixelRatioF());
    NewGame();
}

void TfrmMain::LoadPictures() {
    TBoardPictures pictures;
    const bool loaded = ReadBoardPictures(pictures);
    picturesFromFolder_ = loaded;
    if (!loaded) {
        MessageBox("Не удалось загрузить изображения", "Ошибка");
        pictures = BuiltInPictures();
    }
    Board.SetPictures(pictures.Background, pictures.Balls);
}

void TfrmMain::LoadDoublePictures() {
    // Tried once, on the first screen denser than 1, and only beside a pair
    // from the same folder: the built-in pair need not match the folder's.
    // Without them the single-size pictures are scaled, without a box.
    doubleTried_ = true;
    if (!picturesFromFolder_) return;
    TBoardPictures pictures;
    if (ReadDoublePictures(pictures)) Board.SetDoublePictures(pictures.Background, pictures.Balls);
}

void TfrmMain::MatchRatio(qreal ratio) {
    const bool dense = ratio > 1;
    if (dense && !doubleTried_) LoadDoublePictures();
    // Back at a ratio of 1 the double-size board is freed; the pictures stay.
    Board.UseDoubleImage(dense);
}

void TfrmMain::SizeBoard() {
    Board.ResetBoardImage();
    imgBKG->FitImage();
    // The whole image at 1:1 between the menu and the status bar, and the
    // window no larger: it cannot be resized.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    adjustSize();
}

void TfrmMain::FormClose() {
    // The last snapshot goes to disk whole before the game ends, unless the
    // disk keeps it longer than the player should wait; the atomic rename
    // leaves the old snapshot then.
    FinishFileWrites(TBackgroundWriter::CloseWait);
    SetWriteWake(nullptr);
    ClearBalls();
}

void TfrmMain::FileWriteEnded() {
    // A box must not come up in the middle of another's nested loop (a game
    // end's boxes keep their order): look again once it has closed.
    if (ModalOpen()) {
        QTimer::singleShot(100, this, &TfrmMain::FileWriteEnded);
        return;
    }
    CheckFileWrites();
}

void TfrmMain::closeEvent(QCloseEvent* event) {
    FormClose();
    QMainWindow::closeEvent(event);
    emit closed();
}

// Shortcuts go by the key, not by the letter it types. Qt matches Ctrl+S and
// Ctrl+B by the letter, and finds the Latin one itself when the layout has a
// Latin group (ru,us); a press it matched never reaches the window. With no
// Latin group at all (ru, ru phonetic) Ctrl and the key of S type Ctrl+ы and
// come here unclaimed: take them by the key's place then. A Latin letter is
// what its layout means (Ctrl+O on Dvorak's S key stays Ctrl+O).
QAction* TfrmMain::ShortcutAtKey(const QKeyEvent& event) const {
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~(Qt::KeypadModifier | Qt::GroupSwitchModifier);
    if (modifiers != Qt::ControlModifier) return nullptr;
    const int key = event.key();
    if (key <= 0 || key > 0x10FFFF) return nullptr;
    const auto letter = static_cast<char32_t>(key);
    if (!QChar::isLetter(letter) || QChar::script(letter) == QChar::Script_Latin) return nullptr;
    switch (PcScanCode(event.nativeScanCode())) {
    case KeyS: return mnuFileQuickStart;
    case KeyB: return mnuBack;
    default: return nullptr;
    }
}

void TfrmMain::keyPressEvent(QKeyEvent* event) {
    QAction* action = ShortcutAtKey(*event);
    if (action == nullptr) return QMainWindow::keyPressEvent(event);
    // A disabled command does nothing, as under a Latin layout.
    if (action->isEnabled()) action->trigger();
    event->accept();
}

void TfrmMain::imgBKGMouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) { BoardMouseDown(x, y); }

void TfrmMain::mnuFileNewClick() {
    if (!frmNew) return;
    frmNew->CheckGameType(GameType);
    ShowModal(frmNew);
}

void TfrmMain::mnuFileQuickStartClick() { QuickStart(); }

void TfrmMain::mnuSaveClick() { SaveGame(false); }

void TfrmMain::mnuLoadClick() { LoadGame(false); }

void TfrmMain::mnuExitClick() { close(); }

void TfrmMain::mnuBackClick() { LoadGame(true); }

void TfrmMain::mnuRulesClick() {
    if (!frmRules) return;
    frmRules->show();
    frmRules->raise();
    frmRules->activateWindow();
}

void TfrmMain::mnuLidersClick() {
    if (!frmLeaders) return;
    // At a game's end the window may be open already, from the menu: it then
    // shows the new entry, and the game end goes on once it is closed.
    frmLeaders->ShowLeaders(GameType);
    ShowModal(frmLeaders);
}

void TfrmMain::mnuAboutClick() {
    // A fresh box for every showing, gone once it closes.
    const std::unique_ptr<TAboutBox> box = std::make_unique<TAboutBox>(this);
    AboutBox = box.get();
    AboutBox->exec();
    AboutBox = nullptr;
}

void TfrmMain::ComeForward() {
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
    // A box the player has to answer must not stay behind the window.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != this) {
        modal->raise();
        modal->activateWindow();
    }
}

void TfrmMain::jumpTimerTimer() { RunTimerTick(TimerId::jumpTimer); }
void TfrmMain::disappearTimerTimer() { RunTimerTick(TimerId::disappearTimer); }
void TfrmMain::appearTimerTimer() { RunTimerTick(TimerId::appearTimer); }
void TfrmMain::initAppearTimer() { RunTimerTick(TimerId::initAppear); }
void TfrmMain::moveTimerTimer() { RunTimerTick(TimerId::moveTimer); }
void TfrmMain::AddBallsTimer() { RunTimerTick(TimerId::AddBalls); }

void TfrmMain::ResetBoardImage() {
    Board.ResetBoardImage();
    imgBKG->update();
}

void TfrmMain::DrawBall(int32_t x, int32_t y, int32_t color, int32_t frame) {
    imgBKG->update(Board.DrawBall(x, y, color, frame));
}

void TfrmMain::EraseBall(int32_t x, int32_t y) { imgBKG->update(Board.EraseBall(x, y)); }

void TfrmMain::DrawNextColors(const int32_t (&colors)[3]) {
    for (int i = 0; i < 3; ++i) imgBKG->update(Board.DrawNextColor(i, colors[i]));
}

void TfrmMain::DrawNumber(int32_t left, int32_t top, int32_t number) {
    imgBKG->update(Board.DrawNumber(left, top, number));
}

void TfrmMain::TimerSwitched(TimerId id, bool on) {
    QTimer* timer = Timer(id);
    // QTimer::start restarts a running timer; the engine reports only real
    // switches, and a running period must never be restarted.
    if (!on) timer->stop();
    else if (!timer->isActive()) timer->start();
}

void TfrmMain::SetStatus(int panel, const std::string& text) {
    if (panel == 0 || panel == 1) StatusPanels[panel]->setText(Text(text));
}

void TfrmMain::SetBackEnabled(bool enabled) { mnuBack->setEnabled(enabled); }

void TfrmMain::MessageBox(const std::string& text, const std::string& caption) {
    QMessageBox box(QMessageBox::NoIcon, Text(caption), Text(text), QMessageBox::Ok, this);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

bool TfrmMain::ModalOpen() const { return QApplication::activeModalWidget() != nullptr; }

bool TfrmMain::PromptName(const std::string& caption, const std::string& prompt, std::string& text) {
    QInputDialog dialog(this);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setWindowTitle(Text(caption));
    dialog.setLabelText(Text(prompt));
    dialog.setTextValue(FromWindows1251(text));
    if (auto* edit = dialog.findChild<QLineEdit*>()) edit->setMaxLength(NameLimit);
    if (dialog.exec() != QDialog::Accepted) return false;
    text = ToWindows1251(dialog.textValue().left(NameLimit));
    return true;
}

void TfrmMain::ShowLeadersWindow() { mnuLidersClick(); }
