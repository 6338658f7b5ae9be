// Every form against its design: window, controls by name, captions,
// geometry, parents and tab order.
#include <QAbstractButton>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QScreen>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "engine/GameState.h"
#include "ui/AboutBoxUnit.h"
#include "ui/Unit2.h"
#include "ui/Unit3.h"
#include "ui/Unit4.h"

namespace {

// ToText in the Width field makes the layout test compare the widget's size with its sizeHint
// instead of fixed numbers; only Width is tested, so a Height of ToText has no effect of its own
// and both are set together.
constexpr int ToText = -1;  // a size that follows the text

// One designed control: its object name, a class name it must inherit (checked with
// QObject::inherits, so a subclass also passes), the object name of its direct parent widget, and
// its position and size within that parent.
struct TControl {
    const char* Name;
    const char* Kind;
    const char* Parent;
    int Left, Top, Width, Height;
    const char* Text;  // caption or title; null: not checked here
};

// One designed window: Make builds a fresh instance for each check, Client is the size that must
// also be its minimum and maximum, Controls are looked up by name, and TabOrder lists names in the
// order Tab must visit them, starting from its first entry.
struct TForm {
    const char* Name;
    std::function<std::unique_ptr<QDialog>()> Make;
    const char* Caption;
    QSize Client;
    std::optional<QPoint> Position;  // none: centred on the screen
    std::vector<TControl> Controls;
    std::vector<const char*> TabOrder;
};

// Each call of the returned function creates a new top-level form with a null parent, owned only
// by the returned unique_ptr.
template <class T>
std::function<std::unique_ptr<QDialog>()> Maker() {
    return [] { return std::make_unique<T>(nullptr); };
}

// The leaders window's labels are always filled before it shows.
std::function<std::unique_ptr<QDialog>()> LeadersMaker() {
    // The Lines table is loaded so the labels that follow their text already hold that text when
    // their sizes are compared with sizeHint.
    return [] {
        auto form = std::make_unique<TfrmLeaders>(nullptr);
        form->ShowLeaders(gtLines);
        return form;
    };
}

// Built once on the first call as a function-local static, so every test walks the same four specs
// in the same order; nothing modifies it afterwards.
const std::vector<TForm>& Forms() {
    // AboutBox alone has no designed position and is checked for centring instead; its labels sit
    // inside Panel1, so their positions are relative to that frame, not to the window.
    static const std::vector<TForm> forms = {
        {"frmNew", Maker<TfrmNew>(), "Новая игра", {169, 168}, QPoint(706, 320),
         {
             {"RadioGroup1", "QGroupBox", "frmNew", 8, 8, 153, 113, "Тип игры"},
             {"rbLines", "QRadioButton", "frmNew", 16, 24, 89, 17, "&Линии"},
             {"rbSquares", "QRadioButton", "frmNew", 16, 48, 89, 17, "&Квадраты"},
             {"rbCrosses", "QRadioButton", "frmNew", 16, 72, 89, 17, "К&ресты"},
             {"rbRegions", "QRadioButton", "frmNew", 16, 96, 89, 17, "&Области"},
             {"btnOk", "QPushButton", "frmNew", 8, 136, 75, 25, "OK"},
             {"btnCancel", "QPushButton", "frmNew", 88, 136, 75, 25, "Отмена"},
         },
         {"RadioGroup1", "rbLines", "rbSquares", "rbCrosses", "rbRegions", "btnOk", "btnCancel"}},
        {"frmLeaders", LeadersMaker(), "Таблица лидеров", {351, 167}, QPoint(446, 196),
         {
             {"lblLName1", "QLabel", "frmLeaders", 8, 8, ToText, ToText, nullptr},
             {"lblLName2", "QLabel", "frmLeaders", 8, 32, ToText, ToText, nullptr},
             {"lblLName3", "QLabel", "frmLeaders", 8, 56, ToText, ToText, nullptr},
             {"lblLName4", "QLabel", "frmLeaders", 8, 80, ToText, ToText, nullptr},
             {"lblLName5", "QLabel", "frmLeaders", 8, 104, ToText, ToText, nullptr},
             {"lblLeader1", "QLabel", "frmLeaders", 176, 8, ToText, ToText, nullptr},
             {"lblLeader2", "QLabel", "frmLeaders", 176, 32, ToText, ToText, nullptr},
             {"lblLeader3", "QLabel", "frmLeaders", 176, 56, ToText, ToText, nullptr},
             {"lblLeader4", "QLabel", "frmLeaders", 176, 80, ToText, ToText, nullptr},
             {"lblLeader5", "QLabel", "frmLeaders", 176, 104, ToText, ToText, nullptr},
             {"rgGameType", "QGroupBox", "frmLeaders", 240, 8, 105, 113, "Тип игры"},
             {"rbLines", "QRadioButton", "frmLeaders", 248, 24, 89, 17, "&Линии"},
             {"rbSquares", "QRadioButton", "frmLeaders", 248, 48, 89, 17, "&Квадраты"},
             {"rbCrosses", "QRadioButton", "frmLeaders", 248, 72, 89, 17, "&Кресты"},
             {"rbRegions", "QRadioButton", "frmLeaders", 248, 96, 89, 17, "&Области"},
             {"btnOk", "QPushButton", "frmLeaders", 268, 136, 75, 25, "OK"},
         },
         {"rgGameType", "rbLines", "rbSquares", "rbCrosses", "rbRegions", "btnOk"}},
        {"frmRules", Maker<TfrmRules>(), "Правила игры", {387, 413}, QPoint(467, 222),
         {
             {"btnOk", "QPushButton", "frmRules", 152, 384, 75, 25, "&OK"},
             {"mRules", "QPlainTextEdit", "frmRules", 0, 0, 385, 377, nullptr},
         },
         {"btnOk", "mRules"}},
        {"AboutBox", Maker<TAboutBox>(), "About", {298, 179}, std::nullopt,
         {
             {"Panel1", "QFrame", "AboutBox", 8, 8, 281, 129, nullptr},
             {"ProgramIcon", "QLabel", "Panel1", 8, 8, 65, 57, nullptr},
             {"ProductName", "QLabel", "Panel1", 88, 16, ToText, ToText, "Tollyra"},
             {"Version", "QLabel", "Panel1", 184, 16, ToText, ToText, "1.0"},
             {"Comments", "QLabel", "Panel1", 88, 40, 137, 26, "Логическая игра"},
             {"Label1", "QLabel", "Panel1", 16, 80, ToText, ToText, nullptr},
             {"Label2", "QLabel", "Panel1", 192, 104, ToText, ToText, nullptr},
             {"OKButton", "QPushButton", "AboutBox", 111, 148, 75, 25, "OK"},
         },
         {"OKButton"}},
    };
    return forms;
}

// Buttons, push and radio alike, and labels give their text(), group boxes their title; any other
// widget yields an empty string, so a spec with a non-null Text on such a widget would be compared
// against an empty caption.
QString TextOf(const QWidget* widget) {
    if (auto* button = qobject_cast<const QAbstractButton*>(widget)) return button->text();
    if (auto* label = qobject_cast<const QLabel*>(widget)) return label->text();
    if (auto* frame = qobject_cast<const QGroupBox*>(widget)) return frame->title();
    return {};
}

// The named widgets in the order the Tab key visits them, from the first one.
std::vector<QString> TabChain(QWidget* form, const std::vector<const char*>& names) {
    std::vector<QString> chain;
    // Walks the form's whole focus chain once, starting and ending at the form itself, which
    // relies on the chain being circular through the form.
    QWidget* widget = form;
    do {
        for (const char* name : names)
            if (widget->objectName() == name && widget->window() == form) chain.push_back(name);
        widget = widget->nextInFocusChain();
    } while (widget != form);
    // The chain's starting point depends on where the form sits in it, so the result is rotated to
    // begin at the first expected name; for example [btnCancel, RadioGroup1, rbLines, ...] becomes
    // [RadioGroup1, rbLines, ..., btnCancel]. If that name is absent, find returns end and the
    // order stays as collected.
    const auto first = std::find(chain.begin(), chain.end(), QString(names.front()));
    std::rotate(chain.begin(), first, chain.end());
    return chain;
}

}  // namespace

// A form whose minimum and maximum equal its size cannot be resized; the close hint must be set
// while the minimize, maximize and context-help hints are all clear.
TEST(DialogLayout, WindowsAreFixedWithOnlyACloseButton) {
    for (const TForm& spec : Forms()) {
        SCOPED_TRACE(spec.Name);
        const std::unique_ptr<QDialog> form = spec.Make();
        EXPECT_EQ(form->objectName(), spec.Name);
        EXPECT_EQ(form->windowTitle(), QString::fromUtf8(spec.Caption));
        EXPECT_EQ(form->size(), spec.Client);
        EXPECT_EQ(form->minimumSize(), spec.Client);
        EXPECT_EQ(form->maximumSize(), spec.Client);
        const Qt::WindowFlags flags = form->windowFlags();
        EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
        EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
        EXPECT_FALSE(flags & Qt::WindowContextHelpButtonHint);
        // value(0) gives an empty string when no family is set, so a missing family fails the
        // comparison instead of reading out of range.
        EXPECT_EQ(form->font().families().value(0), "MS Sans Serif");
        EXPECT_EQ(form->font().pointSize(), 8);
        // A designed position is compared exactly with pos(); otherwise the form's centre must lie
        // within 2 pixels, by Manhattan distance, of the available area's centre, which absorbs
        // the integer rounding of QRect::center for odd sizes.
        if (spec.Position) {
            EXPECT_EQ(form->pos(), *spec.Position);
        } else {
            const QPoint middle = form->screen()->availableGeometry().center();
            EXPECT_LE((form->geometry().center() - middle).manhattanLength(), 2);
        }
    }
}

// findChild searches all descendants, so a control is found even inside a frame; its parent is
// then checked separately as the direct parentWidget.
TEST(DialogLayout, ControlsHaveTheirNamesKindsCaptionsAndPlaces) {
    for (const TForm& spec : Forms()) {
        const std::unique_ptr<QDialog> form = spec.Make();
        for (const TControl& control : spec.Controls) {
            SCOPED_TRACE(std::string(spec.Name) + "." + control.Name);
            auto* widget = form->findChild<QWidget*>(control.Name);
            // An ASSERT here returns from the whole test, so one missing control also skips every
            // later control and form.
            ASSERT_NE(widget, nullptr);
            EXPECT_TRUE(widget->inherits(control.Kind)) << widget->metaObject()->className();
            ASSERT_NE(widget->parentWidget(), nullptr);
            EXPECT_EQ(widget->parentWidget()->objectName(), control.Parent);
            EXPECT_EQ(widget->pos(), QPoint(control.Left, control.Top));
            // For ToText controls the expected size is whatever sizeHint yields for the current
            // text and font, so changing a caption changes the expected size with it.
            const QSize size = control.Width == ToText ? widget->sizeHint() : QSize(control.Width, control.Height);
            EXPECT_EQ(widget->size(), size);
            if (control.Text != nullptr) {
                EXPECT_EQ(TextOf(widget), QString::fromUtf8(control.Text));
            }
            // isVisibleTo is true when the widget would appear whenever the form is shown, without
            // the form being shown here.
            EXPECT_TRUE(widget->isVisibleTo(form.get()));
        }
    }
}

// Widgets not named in TabOrder, such as labels and frames, are skipped by TabChain, so only the
// relative order of the named ones is compared.
TEST(DialogLayout, TabOrderFollowsTheDesign) {
    for (const TForm& spec : Forms()) {
        SCOPED_TRACE(spec.Name);
        const std::unique_ptr<QDialog> form = spec.Make();
        std::vector<QString> expected(spec.TabOrder.begin(), spec.TabOrder.end());
        EXPECT_EQ(TabChain(form.get(), spec.TabOrder), expected);
    }
}

// Both forms use the same four radio button names; clicking one must clear the other three, so
// they behave as one exclusive group, and rbLines starts checked.
TEST(DialogLayout, FourRadioButtonsFormOneGroupWithLinesChecked) {
    const std::vector<std::function<std::unique_ptr<QDialog>()>> makers = {Maker<TfrmNew>(), Maker<TfrmLeaders>()};
    for (const auto& make : makers) {
        const std::unique_ptr<QDialog> form = make();
        SCOPED_TRACE(form->objectName().toStdString());
        const char* const names[] = {"rbLines", "rbSquares", "rbCrosses", "rbRegions"};
        // One character per button in names order, 'x' for checked and '.' for not: "..x." means
        // only rbCrosses is checked.
        auto checked = [&] {
            std::string marks;
            for (const char* name : names) marks += form->findChild<QAbstractButton*>(name)->isChecked() ? 'x' : '.';
            return marks;
        };
        EXPECT_EQ(checked(), "x...");
        form->findChild<QAbstractButton*>("rbCrosses")->click();
        EXPECT_EQ(checked(), "..x.");
        form->findChild<QAbstractButton*>("rbRegions")->click();
        EXPECT_EQ(checked(), "...x");
    }
}
