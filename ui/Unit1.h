// The main window: the board, the menu, the status bar and the six game
// timers. It is also the screen port through which the engine paints,
// switches timers and talks to the player.
#pragma once

#include <QMainWindow>
#include <cstdint>
#include <string>

#include "engine/Screen.h"
#include "ui/BoardImage.h"

class QAction;
class QKeyEvent;
class QLabel;
class QMenu;
class QMenuBar;
class QStatusBar;
class QTimer;

class TfrmMain : public QMainWindow, public TScreen {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;

    QMenuBar* MainMenu1;
    QMenu* mnuFile;
    QMenu* mnuGame;
    QMenu* mnuHelp;
    QAction* mnuRules;
    QAction* mnuLiders;
    QAction* mnuAbout;
    QAction* N6;
    QAction* mnuSave;
    QAction* mnuLoad;
    QAction* mnuExit;
    QAction* mnuBack;
    QAction* N2;
    QStatusBar* StatusBar;
    TBoardView* imgBKG;
    QAction* N4;
    QAction* mnuFileNew;
    QAction* mnuFileQuickStart;
    QTimer* jumpTimer;
    QTimer* disappearTimer;
    QTimer* appearTimer;
    QTimer* initAppear;
    QTimer* moveTimer;
    QTimer* AddBalls;

    // The two panels of the status bar: the variant, then the messages.
    QLabel* StatusPanels[2];

    // BackgroundBitmap, BallsBitmap and the board image itself.
    TBoardImage Board;

    QTimer* Timer(TimerId id) const;

    void FormCreate();
    void FormClose();
    void imgBKGMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void mnuFileNewClick();
    void mnuFileQuickStartClick();
    void mnuSaveClick();
    void mnuLoadClick();
    void mnuExitClick();
    void mnuBackClick();
    void mnuRulesClick();
    void mnuLidersClick();
    void mnuAboutClick();
    void jumpTimerTimer();
    void disappearTimerTimer();
    void appearTimerTimer();
    void initAppearTimer();
    void moveTimerTimer();
    void AddBallsTimer();

    // Un-minimises, raises and focuses the window, and a modal box over it.
    void ComeForward();

    // The screen port.
    void ResetBoardImage() override;
    void DrawBall(int32_t x, int32_t y, int32_t color, int32_t frame) override;
    void EraseBall(int32_t x, int32_t y) override;
    void DrawNextColors(const int32_t (&colors)[3]) override;
    void DrawNumber(int32_t left, int32_t top, int32_t number) override;
    void TimerSwitched(TimerId id, bool on) override;
    void SetStatus(int panel, const std::string& text) override;
    void SetBackEnabled(bool enabled) override;
    void MessageBox(const std::string& text, const std::string& caption) override;
    bool ModalOpen() const override;
    bool PromptName(const std::string& caption, const std::string& prompt, std::string& text) override;
    void ShowLeadersWindow() override;

signals:
    // The window has closed and every ball is gone; the program may end.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void CreateMenu();
    // The command whose shortcut this key press means by the key's place on
    // the keyboard, when the layout typed a letter of another script there.
    QAction* ShortcutAtKey(const QKeyEvent& event) const;
    void CreateStatusBar();
    void CreateTimers();
    void LoadPictures();
    void SizeBoard();
    // Draws from the double-size pictures while the board shows on a screen
    // of device pixel ratio above 1 and they could be loaded.
    void MatchRatio(qreal ratio);
    void LoadDoublePictures();
    // The snapshot writer has finished a write: its outcome is looked at in
    // this thread, once no modal box is open.
    void FileWriteEnded();

    // The pair came from the working folder, not the built-in fallback.
    bool picturesFromFolder_ = false;
    bool doubleTried_ = false;
};

extern TfrmMain* frmMain;
