// The new game dialog: which variant each button starts, and that only OK
// touches the game.
#include <QAbstractButton>
#include <QTimer>
#include <QtTest/QTest>
#include <array>
#include <string>

#include "tests/support/GameTest.h"
#include "ui/Unit3.h"

namespace {

// Each test gets a fresh fixture, so Form starts unshown with default choices, while the game
// globals it checks (GameType, Balls, Score, SelectedBall, Screen) come from GameTest.
class DialogNewTest : public GameTest {
protected:
    // findChild searches Form's descendants by objectName and returns null when no child has that
    // name.
    QAbstractButton* Button(const char* name) { return Form.findChild<QAbstractButton*>(name); }

    // The radio buttons as a mark per button, "x" for checked.
    std::string Checked() {
        // Marks follow the fixed order Lines, Squares, Crosses, Regions, so a checked Regions
        // button reads "...x".
        std::string marks;
        for (const char* name : {"rbLines", "rbSquares", "rbCrosses", "rbRegions"})
            marks += Button(name)->isChecked() ? 'x' : '.';
        return marks;
    }

    // A game in progress: some balls, a score, a selection, step back enabled.
    void RunningGame(int32_t type) {
        ClearBalls();
        SetGameType(type);
        NewGame();
        // The clock runs down first so the new game's opening balls are in place before two more
        // are added; the cancel test counts five balls, these plus the two below.
        Screen.Clock.RunUntilIdle();
        // Each colour goes on the first free cell found by a linear scan of FreeCells, split into
        // column cell % BoardSize and row cell / BoardSize.
        for (int32_t color : {4, 5}) {
            int32_t cell = 0;
            while (FreeCells[cell] == 0) ++cell;
            Put(cell % BoardSize, cell / BoardSize, color);
        }
        // Score, the selection, the step back and the status text are set to known values so each
        // test can tell whether the dialog reset them.
        Score = 77;
        Click(Balls[3]->X, Balls[3]->Y);
        Screen.BackEnabled = true;
        Screen.Status[0] = "old";
    }

    TfrmNew Form{nullptr};
};

// The cases run in order on one form, and each out-of-range type (-1, 4, 1000) expects the marks
// of the row before it, so a value the dialog ignores leaves the previous choice checked.
TEST_F(DialogNewTest, CheckGameTypeChecksTheVariantsButtonAndIgnoresOtherValues) {
    const struct {
        int32_t Type;
        const char* Marks;
    } cases[] = {{gtSquares, ".x.."}, {gtRegions, "...x"}, {-1, "...x"}, {4, "...x"},
                 {gtCrosses, "..x."}, {gtLines, "x..."}, {1000, "x..."}};
    for (const auto& c : cases) {
        Form.CheckGameType(c.Type);
        EXPECT_EQ(Checked(), c.Marks) << "type " << c.Type;
    }
}

TEST_F(DialogNewTest, OkStartsANewGameOfTheCheckedVariant) {
    const struct {
        int32_t Before;
        const char* Button;
        int32_t After;
        const char* Panel;
    } cases[] = {
        {gtLines, "rbLines", gtLines, "Линии"},  // unchanged variant: still a new game
        {gtLines, "rbSquares", gtSquares, "Квадраты"},
        {gtRegions, "rbCrosses", gtCrosses, "Кресты"},
        {gtSquares, "rbRegions", gtRegions, "Области"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Button);
        RunningGame(c.Before);
        // Only the address is kept, to show that OK replaced the ball list rather than keeping it.
        const TBall* oldBall = Balls[3];
        // The running variant is checked before showing, as the menu command does, so the click
        // below is a real change except in the first case.
        Form.CheckGameType(GameType);
        Form.show();
        Button(c.Button)->click();
        Button("btnOk")->click();

        EXPECT_FALSE(Form.isVisible());
        EXPECT_EQ(Form.result(), QDialog::Accepted);
        EXPECT_EQ(GameType, c.After);
        EXPECT_EQ(BallCount, 3);
        EXPECT_NE(Balls[3], oldBall);
        EXPECT_EQ(Score, 0);
        EXPECT_EQ(SelectedBall, -1);
        EXPECT_EQ(Screen.Status[0], c.Panel);
        EXPECT_FALSE(Screen.BackEnabled);
        EXPECT_SOUND();
        EXPECT_TRUE(RunUntilIdle());
        EXPECT_SOUND();
        EXPECT_EQ(BallCount, 3);
    }
}

// Closes tells whether the way hides the dialog: Escape and Enter on the focused radio button
// leave it open.
TEST_F(DialogNewTest, CancelCloseAndKeysChangeNothing) {
    const struct {
        const char* Way;
        bool Closes;
    } cases[] = {{"btnCancel", true}, {"close button", true}, {"Escape", false}, {"Enter", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Way);
        RunningGame(gtCrosses);
        const std::array<const TBall*, 5> before = {Balls[0], Balls[1], Balls[2], Balls[3], Balls[4]};
        Form.CheckGameType(GameType);
        Form.show();
        // Regions is chosen and focused so the keys go to a changed choice, which none of these
        // ways may apply.
        Button("rbRegions")->click();
        Button("rbRegions")->setFocus();
        const std::string way = c.Way;
        if (way == "btnCancel") Button("btnCancel")->click();
        if (way == "close button") Form.close();
        if (way == "Escape") QTest::keyClick(Button("rbRegions"), Qt::Key_Escape);
        if (way == "Enter") QTest::keyClick(Button("rbRegions"), Qt::Key_Return);

        EXPECT_EQ(Form.isVisible(), !c.Closes);
        EXPECT_EQ(GameType, gtCrosses);
        EXPECT_EQ(Score, 77);
        EXPECT_EQ(BallCount, 5);
        // All five ball addresses are compared, so replacing even one ball counts as a change.
        EXPECT_EQ((std::array<const TBall*, 5>{Balls[0], Balls[1], Balls[2], Balls[3], Balls[4]}), before);
        EXPECT_EQ(Screen.Status[0], "old");
        EXPECT_TRUE(Screen.BackEnabled);
        EXPECT_NE(SelectedBall, -1);
        // Hiding here lets the next case show the form again from a hidden state.
        Form.hide();
        // The next opening shows the running variant again.
        Form.CheckGameType(GameType);
        EXPECT_EQ(Checked(), "..x.");
    }
}

// The menu command's sequence: check the running variant, run the dialog
// modally; the player switches to Squares and presses OK.
TEST_F(DialogNewTest, ModalRunFromTheMenuCommand) {
    RunningGame(gtRegions);
    Form.CheckGameType(GameType);
    // A zero timer fires only once exec's own event loop runs, so the clicks happen while the
    // dialog is modal.
    QTimer::singleShot(0, &Form, [this] {
        EXPECT_EQ(Checked(), "...x");
        Button("rbSquares")->click();
        Button("btnOk")->click();
        if (Form.isVisible()) Form.done(-7);  // never hang on a dialog OK failed to close
    });
    // exec returns Accepted only if OK closed the dialog; the fallback code -7 would make this
    // check fail instead of hanging.
    EXPECT_EQ(Form.exec(), QDialog::Accepted);
    EXPECT_EQ(GameType, gtSquares);
    EXPECT_EQ(BallCount, 3);
    EXPECT_EQ(Screen.Status[0], "Квадраты");
}

}  // namespace
