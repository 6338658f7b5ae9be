// The rules window (modeless, reused, its text) and the About box (a fresh
// box per showing).
#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>
#include <QtTest/QTest>
#include <functional>
#include <iterator>

#include <gtest/gtest.h>

#include "ui/AboutBoxUnit.h"
#include "ui/Unit4.h"

namespace {

// The expected text, one entry per text block; trailing spaces are part of the expected lines.
const char* const RulesLines[] = {
    "Tollyra",
    "Правила игры",
    "Игровое поле содержит 81 ячейку, в каждой может находиться один ",
    "шар одного из 7 цветов. Шар можно переместить из одной ячейки в ",
    "другую, если ячейка назначения не имеет шара (свободна) и ",
    "существует вертикально-горизонтальный путь из свободных ячеек. ",
    "Такое перемещение называется совершением хода. Для этого ",
    "необходимо щелкнуть мышью на шаре, затем на свободной ячейке. ",
    "После каждого хода в свободные ячейки игрового поля добавляется ",
    "3 шара произвольных цветов. Игра заканчивается если после ",
    "добавления шаров не остается пустых ячеек.",
    "На игровом поле необходимо собирать различные комбинации из ",
    "шаров одного цвета. Если такая комбинация получена, то входящие в ",
    "нее шары удаляются, при этом новые шары на поле не появляются.",
    "В игре существует 4 варианта игры:",
    "-Линии;",
    "-Квадраты;",
    "-Кресты;",
    "-Области.",
    "При игре в Линии необходимо составлять горизонтальные, ",
    "вертикальные либо диагональные линии из 5 и более шаров.",
    "При игре в Квадраты составляются квадраты из 4, 6 и т.д. шаров ",
    "одного цвета.",
    "При игре в Кресты необходимо собрать крест из 5 и более шаров, ",
    "прямой либо диагональный.",
    "При игре в Области необходимо составить комбинацию из 6 и более ",
    "шаров одного цвета, образующих облать из соседних ячеек.",
};

// The rules text box is found by its object name "mRules".
QPlainTextEdit* Text(TfrmRules& form) { return form.findChild<QPlainTextEdit*>("mRules"); }

TEST(DialogRules, HoldsTheRulesLineByLine) {
    TfrmRules form(nullptr);
    const QTextDocument* document = Text(form)->document();
    // Asserting the block count first keeps the loop below from reading past the end of
    // RulesLines.
    ASSERT_EQ(document->blockCount(), static_cast<int>(std::size(RulesLines)));
    int line = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next(), ++line)
        EXPECT_EQ(block.text(), QString::fromUtf8(RulesLines[line])) << "line " << line + 1;
}

TEST(DialogRules, StartsAtLineOneAndScrollsVertically) {
    TfrmRules form(nullptr);
    form.show();
    QPlainTextEdit* text = Text(form);
    // A fresh window opens with the cursor and the scroll bar at the top.
    EXPECT_EQ(text->textCursor().position(), 0);
    EXPECT_EQ(text->verticalScrollBar()->value(), 0);
    EXPECT_TRUE(text->verticalScrollBar()->isVisible());
    // A horizontal maximum of 0 means lines wrap and there is nothing to scroll sideways.
    EXPECT_EQ(text->horizontalScrollBar()->maximum(), 0);
    // The text stays editable; the next tests type and paste into it.
    EXPECT_FALSE(text->isReadOnly());

    // Text longer than the box scrolls; a long line wraps instead.
    text->moveCursor(QTextCursor::End);
    // Forty blank lines make the text taller than the box, and 300 copies of "x " make one
    // 600-character line that must wrap rather than scroll.
    text->insertPlainText(QString("\n").repeated(40) + QString("x ").repeated(300));
    EXPECT_GT(text->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(text->horizontalScrollBar()->maximum(), 0);
}

TEST(DialogRules, ClosingHidesTheWindowAndKeepsWhatWasTyped) {
    TfrmRules form(nullptr);
    form.show();
    QPlainTextEdit* text = Text(form);
    text->setFocus();
    QTest::keyClicks(text, "abc");
    // Escape is sent while the edit has focus and must not close the window.
    QTest::keyClick(text, Qt::Key_Escape);
    EXPECT_TRUE(form.isVisible());

    form.findChild<QAbstractButton*>("btnOk")->click();
    EXPECT_FALSE(form.isVisible());
    form.show();
    // The typed text went in at position 0, where the cursor started, so the first block now
    // begins with "abc" after hiding and showing again.
    EXPECT_TRUE(text->document()->begin().text().startsWith("abc"));
    form.close();
    EXPECT_FALSE(form.isVisible());
    // Closing only hides: without delete-on-close the same window object is reused on the next
    // showing.
    EXPECT_FALSE(form.testAttribute(Qt::WA_DeleteOnClose));
}

TEST(DialogRules, APasteTakesTextAndNothingWhenNothingWasCopied) {
    TfrmRules form(nullptr);
    form.show();
    QPlainTextEdit* text = Text(form);
    text->setFocus();
    const QString rules = text->toPlainText();
    // Nothing copied: a clipboard without any format, as on a fresh desktop.
    QGuiApplication::clipboard()->setMimeData(new QMimeData);
    QTest::keyClick(text, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(text, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(text->toPlainText(), rules);

    QGuiApplication::clipboard()->setText(QStringLiteral("abc"));
    QTest::keyClick(text, Qt::Key_V, Qt::ControlModifier);
    // The cursor is still at 0 since the empty pastes inserted nothing, so "abc" lands before the
    // rules.
    EXPECT_EQ(text->toPlainText(), QStringLiteral("abc") + rules);
}

// A result code that is neither Accepted nor Rejected, so a box closed only by the fallback below
// is told apart.
constexpr int LeftOpen = -7;

// The About command as the main window runs it: a new box, modal, deleted.
// A box that whileOpen fails to close is closed with LeftOpen, not left hanging.
int RunAboutCommand(const std::function<void(TAboutBox&)>& whileOpen) {
    // The global AboutBox is set, run, deleted and reset to null, so nothing of one showing
    // survives into the next.
    AboutBox = new TAboutBox(nullptr);
    TAboutBox* box = AboutBox;
    // The zero timer uses the box as its context and runs inside exec's loop; box and whileOpen
    // are captured by value so the lambda holds nothing from this frame.
    QTimer::singleShot(0, box, [box, whileOpen] {
        whileOpen(*box);
        if (box->isVisible()) box->done(LeftOpen);
    });
    // exec blocks until OK, Enter, close or the fallback done ends the box.
    const int result = AboutBox->exec();
    delete AboutBox;
    AboutBox = nullptr;
    return result;
}

TEST(DialogAbout, EachShowingIsAFreshBoxDestroyedAfterIt) {
    QPointer<TAboutBox> first;
    EXPECT_EQ(RunAboutCommand([&](TAboutBox& box) {
                  first = &box;
                  box.findChild<QLabel*>("Comments")->setText("changed");
                  box.findChild<QAbstractButton*>("OKButton")->click();
              }),
              QDialog::Accepted);
    // A QPointer becomes null once its object is destroyed, which proves the box was deleted after
    // its showing.
    EXPECT_TRUE(first.isNull());

    QString comments;
    bool sameBox = true;
    EXPECT_EQ(RunAboutCommand([&](TAboutBox& box) {
                  sameBox = first.data() == &box;
                  comments = box.findChild<QLabel*>("Comments")->text();
                  box.findChild<QAbstractButton*>("OKButton")->click();
              }),
              QDialog::Accepted);
    EXPECT_FALSE(sameBox);
    // The text changed in the first showing did not carry over: a new box shows its own default
    // comment.
    EXPECT_EQ(comments, "Логическая игра");
}

TEST(DialogAbout, ClosesWithOkEnterOrTheCloseButton) {
    const struct {
        const char* Way;
        int Result;
    } cases[] = {{"OKButton", QDialog::Accepted}, {"Enter", QDialog::Accepted}, {"close button", QDialog::Rejected}};
    for (const auto& c : cases) {
        const std::string way = c.Way;
        const int result = RunAboutCommand([&](TAboutBox& box) {
            // Escape is not a way out: the box must still be open for the real one.
            QTest::keyClick(&box, Qt::Key_Escape);
            if (!box.isVisible()) return;
            if (way == "OKButton") box.findChild<QAbstractButton*>("OKButton")->click();
            if (way == "Enter") QTest::keyClick(&box, Qt::Key_Return);
            if (way == "close button") box.close();
        });
        EXPECT_EQ(result, c.Result) << c.Way;
    }
}

TEST(DialogAbout, ShowsTheProgramPicture) {
    TAboutBox box(nullptr);
    const QLabel* icon = box.findChild<QLabel*>("ProgramIcon");
    // Both pictures are converted to RGB32 so only pixel values, not storage formats, are
    // compared.
    const QImage shown = icon->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage file = QImage(TOLLYRA_SOURCE_DIR "/data/ProgramIcon.bmp").convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(file.isNull());
    // The size check confirms the reference picture is the one expected before its pixels are
    // compared.
    EXPECT_EQ(file.size(), QSize(61, 53));
    EXPECT_EQ(shown, file);
    // Scaled contents make the label stretch the picture to its own size.
    EXPECT_TRUE(icon->hasScaledContents());
}

}  // namespace
