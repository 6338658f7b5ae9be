// Keys and placement shared by the four auxiliary windows: Enter clicks the
// focused push button without any button being the default, Tab leaves the
// rules text, and each window opens whole on the screen.
#include <QApplication>
#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QWindow>
#include <QtTest/QTest>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "tests/support/GameTest.h"
#include "ui/AboutBoxUnit.h"
#include "ui/Forms.h"
#include "ui/Unit2.h"
#include "ui/Unit3.h"
#include "ui/Unit4.h"

namespace {

// The dialogs' OK of the new game dialog starts a new game: the engine's
// state is reset around every test.
class DialogKeysTest : public GameTest {
protected:
    void Show(QDialog& form) {
        form.show();
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }
};

struct TButtonCase {
    const char* Name;
    std::function<std::unique_ptr<QDialog>()> Make;
    const char* Button;
};

const TButtonCase ButtonCases[] = {
    {"new game OK", [] { return std::make_unique<TfrmNew>(); }, "btnOk"},
    {"new game Отмена", [] { return std::make_unique<TfrmNew>(); }, "btnCancel"},
    {"leaders OK", [] { return std::make_unique<TfrmLeaders>(); }, "btnOk"},
    {"rules OK", [] { return std::make_unique<TfrmRules>(); }, "btnOk"},
    {"About OK", [] { return std::make_unique<TAboutBox>(); }, "OKButton"},
};

TEST_F(DialogKeysTest, EnterOrSpaceOnAFocusedButtonClicksIt) {
    for (const TButtonCase& c : ButtonCases) {
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
            SCOPED_TRACE(std::string(c.Name) + " key " + std::to_string(key));
            const std::unique_ptr<QDialog> form = c.Make();
            Show(*form);
            auto* button = form->findChild<QPushButton*>(c.Button);
            ASSERT_NE(button, nullptr);
            int clicks = 0;
            QObject::connect(button, &QPushButton::clicked, [&clicks] { ++clicks; });
            button->setFocus();
            QTest::keyClick(button, key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
            EXPECT_EQ(clicks, 1);
            EXPECT_FALSE(form->isVisible()) << "every one of these buttons closes its window";
        }
    }
}

TEST_F(DialogKeysTest, EnterElsewhereDoesNothingAndOnlyAboutHasADefault) {
    TfrmNew game;
    TfrmLeaders leaders;
    for (QDialog* form : std::initializer_list<QDialog*>{&game, &leaders}) {
        SCOPED_TRACE(form->metaObject()->className());
        Show(*form);
        auto* radio = form->findChild<QRadioButton*>("rbLines");
        radio->setFocus();
        QTest::keyClick(radio, Qt::Key_Return);
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(form->result(), 0);
        for (QPushButton* button : form->findChildren<QPushButton*>()) {
            EXPECT_FALSE(button->isDefault()) << button->objectName().toStdString();
            EXPECT_FALSE(button->autoDefault()) << button->objectName().toStdString();
        }
        form->hide();
    }
    TfrmRules rules;
    for (QPushButton* button : rules.findChildren<QPushButton*>()) EXPECT_FALSE(button->isDefault());
    TAboutBox about;
    EXPECT_TRUE(about.findChild<QPushButton*>("OKButton")->isDefault());
}

TEST_F(DialogKeysTest, TabLeavesTheRulesTextForOk) {
    TfrmRules rules;
    Show(rules);
    auto* text = rules.findChild<QPlainTextEdit*>("mRules");
    const QString before = text->toPlainText();
    text->setFocus();
    QTest::keyClick(text, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), rules.findChild<QPushButton*>("btnOk"));
    EXPECT_EQ(text->toPlainText(), before);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_FALSE(rules.isVisible());
}

TEST(DialogPlacement, MovedJustEnoughToBeWhole) {
    struct TCase {
        const char* Name;
        QRect Frame;
        QPoint Expected;
    };
    const QRect area(10, 20, 800, 600);  // right edge 810, bottom 620
    const TCase cases[] = {
        {"fits", {394, 169, 200, 100}, {394, 169}},
        {"touches the corner", {610, 520, 200, 100}, {610, 520}},
        {"past the right edge", {700, 169, 200, 100}, {610, 169}},
        {"past the bottom", {394, 580, 200, 100}, {394, 520}},
        {"past both", {900, 900, 200, 100}, {610, 520}},
        {"left of and above the area", {-50, 0, 200, 100}, {10, 20}},
        {"wider than the area", {300, 100, 900, 100}, {10, 100}},
        {"larger than the area", {394, 169, 900, 700}, {10, 20}},
    };
    for (const TCase& c : cases) EXPECT_EQ(WholeInside(c.Frame, area), c.Expected) << c.Name;
}

// The offscreen screen is 800 pixels wide and its frames 2 pixels on each
// side: at their designed places all three stick out on the right, the
// leaders window by one pixel.
TEST_F(DialogKeysTest, EachWindowOpensWholeOnTheScreen) {
    struct TCase {
        const char* Name;
        std::function<std::unique_ptr<QDialog>()> Make;
        QPoint Designed;
    };
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_EQ(screen.topLeft(), QPoint(0, 0));
    ASSERT_EQ(screen.width(), 800);
    ASSERT_GE(screen.height(), 600);
    const TCase cases[] = {
        {"rules", [] { return std::make_unique<TfrmRules>(); }, {467, 222}},
        {"new game", [] { return std::make_unique<TfrmNew>(); }, {706, 320}},
        {"leaders", [] { return std::make_unique<TfrmLeaders>(); }, {446, 196}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::unique_ptr<QDialog> form = c.Make();
        form->show();
        // The frame as the window system tells it.
        const auto outer = [&form] { return form->geometry().marginsAdded(form->windowHandle()->frameMargins()); };
        EXPECT_TRUE(screen.contains(outer()));
        // Moved just enough: against the right edge, at the designed height.
        EXPECT_EQ(outer().right(), screen.right());
        EXPECT_EQ(outer().y(), c.Designed.y());
        // Where the player leaves it is where it opens next, made whole again.
        form->hide();
        form->move(700, 550);
        form->show();
        EXPECT_TRUE(screen.contains(outer())) << outer().x() << "," << outer().y();
    }
}

}  // namespace
