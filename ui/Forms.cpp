#include "ui/Forms.h"

#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QFont>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMargins>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

void UseFormFont(QWidget* form) {
    QFont font = form->font();
    font.setFamilies({font.family(), QStringLiteral("Liberation Sans")});
    form->setFont(font);
}

void SetUpDialog(QDialog* form, int width, int height) {
    UseFormFont(form);
    form->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                         Qt::MSWindowsFixedSizeDialogHint);
    form->setFixedSize(width, height);
}

bool ClickFocusedButton(QWidget* form, QKeyEvent* event) {
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) return false;
    if (event->modifiers() & ~Qt::KeypadModifier) return false;
    auto* button = qobject_cast<QPushButton*>(form->focusWidget());
    if (!button || !button->isVisible() || !button->isEnabled()) return false;
    button->click();
    return true;
}

QPoint WholeInside(const QRect& frame, const QRect& area) {
    QPoint place = frame.topLeft();
    // Right and bottom first, so a window larger than the area ends up at
    // its left and top edges.
    if (place.x() + frame.width() > area.x() + area.width()) place.setX(area.x() + area.width() - frame.width());
    if (place.y() + frame.height() > area.y() + area.height()) place.setY(area.y() + area.height() - frame.height());
    if (place.x() < area.x()) place.setX(area.x());
    if (place.y() < area.y()) place.setY(area.y());
    return place;
}

namespace {

class TOnScreen : public QObject {
public:
    TOnScreen(QWidget* window, QPoint opening) : QObject(window), window_(window), wanted_(opening) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != window_) return false;
        switch (event->type()) {
            case QEvent::Show:
                // Sent before the window is mapped, so it is placed right from
                // the start: at first where it was designed to open, later
                // where its frame was last.
                if (shown_) wanted_ = window_->geometry().topLeft() - QPoint(placedWith_.left(), placedWith_.top());
                shown_ = true;
                Place();
                break;
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::Paint:
            case QEvent::WindowActivate:
                // Once mapped, the frame a window manager put around it shows
                // here first; with the window's final size it decides whether
                // the window is whole.
                if (window_->isVisible() && (Frame() != placedWith_ || window_->size() != placedSize_)) Place();
                break;
            default:
                break;
        }
        return false;
    }

private:
    // Asked of the window system each time: Qt's own copy in the widget is
    // refreshed only by some of the events that change it.
    QMargins Frame() const {
        const QWindow* handle = window_->windowHandle();
        return handle ? handle->frameMargins() : QMargins();
    }

    // The frame's top-left corner goes to the wanted place, or just as near
    // it as the screen allows. Until the window manager has framed the
    // window, the frame is the window itself.
    void Place() {
        const QMargins frame = Frame();
        placedWith_ = frame;
        const QRect inner = window_->geometry();
        placedSize_ = inner.size();
        const QRect outer(wanted_, inner.size().grownBy(frame));
        QScreen* screen = QGuiApplication::screenAt(outer.center());
        if (!screen) screen = window_->screen();
        if (!screen) return;
        // The window's own position, not its frame's, is set: what a move
        // means for a frame Qt may not have learnt yet is left to no one.
        const QPoint place = WholeInside(outer, screen->availableGeometry()) + QPoint(frame.left(), frame.top());
        if (place != inner.topLeft()) window_->setGeometry(QRect(place, inner.size()));
    }

    QWidget* window_;
    QPoint wanted_;
    bool shown_ = false;
    QMargins placedWith_;
    QSize placedSize_;
};

}  // namespace

void OpenAt(QWidget* window, QPoint frameTopLeft) {
    window->move(frameTopLeft);
    new TOnScreen(window, frameTopLeft);
}

int ShowModal(QDialog* dialog) {
    if (!dialog->isVisible()) return dialog->exec();
    dialog->raise();
    dialog->activateWindow();
    QEventLoop loop;
    int result = QDialog::Rejected;
    QObject::connect(dialog, &QDialog::finished, &loop, [&](int code) {
        result = code;
        loop.quit();
    });
    QObject::connect(dialog, &QObject::destroyed, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::DialogExec);
    return result;
}
