/*
 * Runs the main window tests against the real window and closes every modal dialog automatically.
 * An application-wide event filter catches each modal dialog as it is shown. It records the
 * dialog's class, title, text, and the prompt's starting value and length limit. It then rejects
 * the dialog from inside its own loop, or accepts a prompt with the next scripted answer. Open
 * builds the window, moves its timers onto the virtual clock and sets the dialogs shown during
 * start-up aside; CloseWindow detaches the screen before deleting the window.
 */
#include "tests/ui/WindowTest.h"

#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include "tests/ui/TestPictures.h"
#include "ui/AboutBoxUnit.h"
#include "ui/Unit2.h"
#include "ui/Unit3.h"
#include "ui/Unit4.h"

TModalWatcher::TModalWatcher() { qApp->installEventFilter(this); }

TModalWatcher::~TModalWatcher() { qApp->removeEventFilter(this); }

int TModalWatcher::Count(const QString& text) const {
    int count = 0;
    // Each match adds one, since a true comparison converts to 1.
    for (const TShown& shown : Shown) count += shown.Text == text;
    return count;
}

bool TModalWatcher::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show) {
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (dialog && dialog->isModal()) Close(dialog);
    }
    // Returning false lets the Show event through, so the dialog still opens and runs its modal
    // loop.
    return false;
}

void TModalWatcher::Close(QDialog* dialog) {
    TShown shown{QString::fromUtf8(dialog->metaObject()->className()), dialog->windowTitle(), {}, {}, -1};
    Dialogs.emplace_back(dialog);
    std::optional<QString> answer;
    if (auto* box = qobject_cast<QMessageBox*>(dialog)) shown.Text = box->text();
    if (auto* prompt = qobject_cast<QInputDialog*>(dialog)) {
        shown.Text = prompt->labelText();
        shown.Value = prompt->textValue();
        if (auto* edit = prompt->findChild<QLineEdit*>()) shown.MaxLength = edit->maxLength();
        // An empty script leaves the answer unset, so the prompt is rejected as Cancel.
        if (!Answers.empty()) {
            answer = Answers.front();
            Answers.pop_front();
        }
    }
    Shown.push_back(shown);
    // A dialog left open is still recorded and has already taken its scripted answer.
    if (KeepOpen && KeepOpen(dialog)) return;
    // Closed from inside its own event loop, as a player would.
    QPointer<QDialog> target(dialog);
    QTimer::singleShot(0, dialog, [target, answer] {
        if (!target) return;
        auto* prompt = qobject_cast<QInputDialog*>(target.data());
        if (prompt && answer) {
            prompt->setTextValue(*answer);
            prompt->accept();
        } else {
            target->reject();
        }
    });
}

void MainWindowTest::SetUp() {
    GameTest::SetUp();
    WritePictures();
}

void MainWindowTest::TearDown() {
    CloseWindow();
    GameTest::TearDown();
}

void MainWindowTest::WritePictures() {
    ASSERT_TRUE(CodedBackground().save(QStringLiteral("BKG.bmp"), "BMP"));
    ASSERT_TRUE(CodedSheet().save(QStringLiteral("Balls.bmp"), "BMP"));
}

void MainWindowTest::Open() {
    Window = new TfrmMain;
    frmMain = Window;
    frmNew = new TfrmNew(Window);
    frmLeaders = new TfrmLeaders(Window);
    frmRules = new TfrmRules(Window);
    Window->show();
    Port.Window = Window;
    Port.Clock = &Screen.Clock;
    // Every real timer is stopped; those that were running are reported to the virtual clock
    // instead.
    for (int i = 0; i < TimerCount; ++i) {
        const auto id = static_cast<TimerId>(i);
        Window->Timer(id)->stop();
        if (TimerOn(id)) Screen.Clock.TimerSwitched(id, true);
    }
    SetScreen(&Port);
    // Tests then count only the dialogs they cause themselves.
    StartBoxes = Modals.Shown;
    Modals.Shown.clear();
    Modals.Dialogs.clear();
}

int MainWindowTest::PictureBoxes() const {
    int count = 0;
    for (const auto& shown : StartBoxes) count += shown.Text == QString::fromUtf8("Не удалось загрузить изображения");
    return count;
}

void MainWindowTest::CloseWindow() {
    if (!Window) return;
    // The screen is detached first, so the game no longer calls into a window that is about to be
    // deleted.
    SetScreen(nullptr);
    frmNew = nullptr;
    frmLeaders = nullptr;
    frmRules = nullptr;
    delete Window;
    Window = nullptr;
}

void MainWindowTest::Press(int x, int y, Qt::MouseButton button) {
    QTest::mousePress(Window->imgBKG, button, Qt::NoModifier, QPoint(x, y));
    // A press and release at the same point make one click.
    QTest::mouseRelease(Window->imgBKG, button, Qt::NoModifier, QPoint(x, y));
}

QString MainWindowTest::Panel(int panel) const { return Window->StatusPanels[panel]->text(); }
