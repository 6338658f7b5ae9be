// Shows each auxiliary window on a real X display, saves a screenshot of it
// and checks that every text is drawn whole: in a real font that has all its
// letters, inside its control, and not under a neighbour.
//
//   dialog_shots OUTDIR     (needs DISPLAY; run.sh starts its own Xvfb)
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyleOption>
#include <QtTest/QTest>
#include <cstdio>
#include <memory>

#include "engine/GameState.h"
#include "storage/Leaders.h"
#include "ui/AboutBoxUnit.h"
#include "ui/Unit2.h"
#include "ui/Unit3.h"
#include "ui/Unit4.h"

namespace {

int Failures = 0;

void Fail(const QWidget* widget, const QString& what) {
    ++Failures;
    std::fprintf(stderr, "%s.%s: %s\n", qPrintable(widget->window()->objectName()), qPrintable(widget->objectName()),
                 qPrintable(what));
}

QString Caption(const QWidget* widget) {
    if (auto* button = qobject_cast<const QAbstractButton*>(widget)) return button->text();
    if (auto* label = qobject_cast<const QLabel*>(widget)) return label->text();
    if (auto* frame = qobject_cast<const QGroupBox*>(widget)) return frame->title();
    return {};
}

QString Visible(QString text) { return text.remove(QLatin1Char('&')); }

// The face the text is drawn in: a real size and every letter present.
void CheckFont(const QWidget* widget, const QString& text) {
    const QFontInfo info(widget->font());
    if (info.pixelSize() < 10) Fail(widget, QString("font of %1 px").arg(info.pixelSize()));
    const QFontMetrics metrics(widget->font());
    for (const QChar letter : text)
        if (!metrics.inFont(letter)) Fail(widget, QString("no glyph for U+%1").arg(letter.unicode(), 4, 16));
}

// The room a control gives its text against what the text needs.
void CheckRoom(QWidget* widget, const QString& text) {
    const QSize needed = widget->fontMetrics().size(Qt::TextShowMnemonic, text);
    QRect room;
    if (auto* radio = qobject_cast<QRadioButton*>(widget)) {
        QStyleOptionButton option;
        option.initFrom(radio);
        option.text = radio->text();
        room = radio->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, radio);
    } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
        room = label->contentsRect();
        if (label->wordWrap()) {
            if (label->heightForWidth(room.width()) > room.height()) Fail(widget, "wrapped text taller than the label");
            return;
        }
    } else if (auto* frame = qobject_cast<QGroupBox*>(widget)) {
        QStyleOptionGroupBox option;
        option.initFrom(frame);
        option.text = frame->title();
        option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        room = frame->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, frame);
        if (!frame->rect().contains(room)) Fail(widget, "title outside the frame");
    }
    if (needed.width() > room.width() || needed.height() > room.height())
        Fail(widget, QString("text needs %1x%2, has %3x%4")
                         .arg(needed.width())
                         .arg(needed.height())
                         .arg(room.width())
                         .arg(room.height()));
}

// Every control inside its parent (and off a panel's bevel), and no two
// controls on one spot; the titled frames lie under their radio buttons by
// design.
void CheckPlaces(QWidget* parent) {
    const QList<QWidget*> children = parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
        if (child->objectName().startsWith("qt_") || !child->isVisible()) continue;
        if (!parent->contentsRect().contains(child->geometry())) Fail(child, "sticks out of its parent");
        for (QWidget* other : children) {
            if (other == child || other->objectName().startsWith("qt_") || !other->isVisible()) continue;
            const bool overFrame = (qobject_cast<QGroupBox*>(child) && qobject_cast<QRadioButton*>(other)) ||
                                   (qobject_cast<QRadioButton*>(child) && qobject_cast<QGroupBox*>(other));
            if (overFrame) continue;
            if (child < other && child->geometry().intersects(other->geometry()))
                Fail(child, "overlaps " + other->objectName());
        }
        CheckPlaces(child);
    }
}

// The text really reached the screen: the control's area is not one flat colour.
void CheckInk(QWidget* widget, const QImage& shot) {
    const QRect area(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
    const QImage part = shot.copy(area);
    const QRgb first = part.pixel(0, 0);
    for (int y = 0; y < part.height(); ++y)
        for (int x = 0; x < part.width(); ++x)
            if (part.pixel(x, y) != first) return;
    Fail(widget, "nothing drawn");
}

void Check(QDialog& form, const QString& folder) {
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) Fail(&form, "never shown");
    QApplication::processEvents();
    const QImage shot = form.screen()->grabWindow(form.winId()).toImage();
    const QString file = QDir(folder).filePath(form.objectName() + ".png");
    if (!shot.save(file)) Fail(&form, "cannot write " + file);
    std::printf("%s\n", qPrintable(file));
    std::fflush(stdout);

    CheckPlaces(&form);
    for (QWidget* widget : form.findChildren<QWidget*>()) {
        const QString text = Visible(Caption(widget));
        if (text.isEmpty() || !widget->isVisible()) continue;
        CheckFont(widget, text);
        CheckRoom(widget, Caption(widget));
        CheckInk(widget, shot);
    }
    form.hide();
}

// A table as a player leaves it: Cyrillic and Latin names, one of the 24
// letters a reloaded name can have, and scores of several lengths.
void FillLeaders() {
    const char* const names[] = {"\xC8\xE2\xE0\xED",  // Иван
                                 "CaptainNemo",
                                 "\xC0\xEB\xE5\xEA\xF1\xE0\xED\xE4\xF0\xE0",  // Александра
                                 "\xCC\xE0\xEA\xF1\xE8\xEC\xE8\xEB\xE8\xE0\xED\xCA\xEE\xED\xF1\xF2\xE0\xED\xF2"
                                 "\xE8\xED\xEE\xE2\xE8",  // МаксимилианКонстантинови
                                 ""};
    const int32_t scores[] = {1234567, 4820, 356, 42, 0};
    for (int place = 0; place < LeaderPlaces; ++place) {
        LeaderName[gtLines][place] = names[place];
        LeaderScore[gtLines][place] = scores[place];
    }
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: dialog_shots OUTDIR\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);

    TfrmNew newGame(nullptr);
    newGame.CheckGameType(gtCrosses);
    Check(newGame, folder);

    FillLeaders();
    TfrmLeaders leaders(nullptr);
    leaders.ShowLeaders(gtLines);
    Check(leaders, folder);

    TfrmRules rules(nullptr);
    Check(rules, folder);

    auto about = std::make_unique<TAboutBox>(nullptr);
    Check(*about, folder);

    std::fprintf(stderr, "%d problem(s)\n", Failures);
    return Failures == 0 ? 0 : 1;
}
