// An exception that escapes a handler is shown in a box with its text, and
// the program goes on handling events.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <stdexcept>

#include "tests/ui/WindowTest.h"

namespace {

// Events User and User + 1 make the handler throw, with and without text; User + 2 is handled
// normally and counted.
class TThrower : public QObject {
public:
    int Handled = 0;

protected:
    bool event(QEvent* event) override {
        switch (static_cast<int>(event->type())) {
            // The markup in the text checks that the box gets the exception's text exactly as
            // thrown.
            case QEvent::User: throw std::runtime_error("Сломалось <b>здесь</b>");
            // An int carries no message, so its box has an empty text.
            case QEvent::User + 1: throw 42;
            case QEvent::User + 2: ++Handled; return true;
            default: return QObject::event(event);
        }
    }
};

TEST(EscapedExceptionTest, BoxShowsTheTextAndTheProgramGoesOn) {
    TModalWatcher modals;
    TThrower thrower;
    QEvent broken(QEvent::User);
    QEvent textless(static_cast<QEvent::Type>(QEvent::User + 1));
    QEvent fine(static_cast<QEvent::Type>(QEvent::User + 2));

    // A handler that threw reports the event as not handled.
    EXPECT_FALSE(QCoreApplication::sendEvent(&thrower, &broken));
    // A posted event goes through the event loop's path rather than a direct send, and must also
    // end in a box.
    QCoreApplication::postEvent(&thrower, new QEvent(static_cast<QEvent::Type>(QEvent::User + 1)));
    QCoreApplication::sendPostedEvents(&thrower);
    QCoreApplication::sendEvent(&thrower, &textless);
    EXPECT_TRUE(QCoreApplication::sendEvent(&thrower, &fine));

    // Three boxes: the sent text exception, the posted int and the sent int.
    ASSERT_EQ(modals.Shown.size(), 3u);
    EXPECT_EQ(modals.Shown[0].Text, QString::fromUtf8("Сломалось <b>здесь</b>"));
    EXPECT_EQ(modals.Shown[0].Title, "Tollyra");
    EXPECT_EQ(modals.Shown[1].Text, "");
    EXPECT_EQ(modals.Shown[2].Text, "");
    // The count of 1 shows that after three escaped exceptions the fine event still reaches its
    // handler.
    EXPECT_EQ(thrower.Handled, 1);
}

}  // namespace
