// The leaders window: which table the labels show, how names and scores
// read, and that the radio buttons keep the player's choice.
#include <QAbstractButton>
#include <QLabel>
#include <QtTest/QTest>
#include <climits>
#include <string>

#include "storage/Leaders.h"
#include "tests/support/GameTest.h"
#include "ui/Unit2.h"

namespace {

// Fixture that empties the global leader table before and after every test, so each test may fill
// it freely without leaking into the next; Form is one parentless leaders window per test.
class DialogLeadersTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // Clearing runs after the base setup and before the base teardown, so it stays wrapped
        // inside the base fixture's work.
        ClearTable();
    }
    void TearDown() override {
        ClearTable();
        GameTest::TearDown();
    }

    // Covers every variant below VariantCount and every place below LeaderPlaces: names become
    // empty and scores zero.
    static void ClearTable() {
        for (int v = 0; v < VariantCount; ++v)
            for (int p = 0; p < LeaderPlaces; ++p) {
                LeaderName[v][p].clear();
                LeaderScore[v][p] = 0;
            }
    }

    // Variant v's places hold the names "v0".."v4" and scores 100v + 50 - p.
    static void FillTable(int variants) {
        for (int v = 0; v < variants; ++v)
            for (int p = 0; p < LeaderPlaces; ++p) {
                LeaderName[v][p] = std::to_string(v) + std::to_string(p);
                // For example v = 2, p = 3 gives the name "23" and score 247, so every cell in the
                // table is distinct and scores fall by one per place.
                LeaderScore[v][p] = 100 * v + 50 - p;
            }
    }

    // Places are counted from 0 here while the label names count from 1: place 0 is lblLName1 and
    // lblLeader1.
    QLabel* Name(int place) { return Form.findChild<QLabel*>(QString("lblLName%1").arg(place + 1)); }
    QLabel* Score(int place) { return Form.findChild<QLabel*>(QString("lblLeader%1").arg(place + 1)); }
    QAbstractButton* Button(const char* name) { return Form.findChild<QAbstractButton*>(name); }

    // The table the labels show, as "name score" per place.
    std::string Shown() {
        std::string rows;
        for (int p = 0; p < LeaderPlaces; ++p)
            rows += Name(p)->text().toStdString() + " " + Score(p)->text().toStdString() + ";";
        return rows;
    }

    // Same "name score;" format as Shown, so a wrong label in any place shows up as a differing
    // string.
    static std::string TableOf(int v) {
        std::string rows;
        for (int p = 0; p < LeaderPlaces; ++p) rows += LeaderName[v][p] + " " + std::to_string(LeaderScore[v][p]) + ";";
        return rows;
    }

    TfrmLeaders Form{nullptr};
};

TEST_F(DialogLeadersTest, OpeningShowsTheVariantAndRadioButtonsSwitchTables) {
    FillTable(VariantCount);
    // Opened during a Squares game: the Squares table under "&Линии".
    Form.ShowLeaders(gtSquares);
    Form.show();
    EXPECT_EQ(Shown(), TableOf(gtSquares));
    EXPECT_TRUE(Button("rbLines")->isChecked());

    Button("rbLines")->click();  // already checked: nothing happens
    EXPECT_EQ(Shown(), TableOf(gtSquares));

    // The clicks visit every variant and return to rbLines after leaving it, so the shown table
    // must follow the clicked button, not the variant the window was opened with.
    const struct {
        const char* Button;
        int Variant;
    } clicks[] = {{"rbCrosses", gtCrosses}, {"rbLines", gtLines}, {"rbRegions", gtRegions}, {"rbSquares", gtSquares}};
    for (const auto& click : clicks) {
        Button(click.Button)->click();
        EXPECT_EQ(Shown(), TableOf(click.Variant)) << click.Button;
    }

    // Closed and opened again during a Regions game: the choice stays.
    Button("btnOk")->click();
    EXPECT_FALSE(Form.isVisible());
    // Reopening with gtRegions shows the Regions table while rbSquares, the last button clicked,
    // stays checked: opening does not move the radio selection.
    Form.ShowLeaders(gtRegions);
    Form.show();
    EXPECT_EQ(Shown(), TableOf(gtRegions));
    EXPECT_TRUE(Button("rbSquares")->isChecked());
}

// Only the first two variants are filled; showing Crosses after Lines must replace every label
// pair with an empty name, a space and 0, leaving nothing of the earlier table.
TEST_F(DialogLeadersTest, AVariantWithoutEntriesShowsEmptyNamesAndZeros) {
    FillTable(2);
    Form.ShowLeaders(gtLines);
    Form.ShowLeaders(gtCrosses);
    EXPECT_EQ(Shown(), " 0; 0; 0; 0; 0;");
}

// Each value here is outside the table, including both int32 extremes, and must leave the labels
// exactly as the last valid call set them.
TEST_F(DialogLeadersTest, AVariantOutsideTheTableLeavesTheLabels) {
    FillTable(VariantCount);
    Form.ShowLeaders(gtCrosses);
    for (int32_t variant : {4, -1, INT32_MIN, INT32_MAX}) {
        Form.ShowLeaders(variant);
        EXPECT_EQ(Shown(), TableOf(gtCrosses)) << variant;
    }
}

// Each name is stored as raw bytes and must appear as the given text; the markup and ampersand
// names must be shown literally, not as rich text or an access key.
TEST_F(DialogLeadersTest, NamesAreWindows1251AndShownAsPlainText) {
    const struct {
        std::string Bytes;
        const char* Shown;
    } cases[] = {
        {"\xC8\xE2\xE0\xED", "Иван"},
        {"\xB8\xE6\xE8\xEA\xA8", "ёжикЁ"},
        {"<b>Bob</b>", "<b>Bob</b>"},
        {"R&D", "R&D"},
    };
    for (const auto& c : cases) {
        LeaderName[gtLines][2] = c.Bytes;
        Form.ShowLeaders(gtLines);
        const QString expected = QString::fromUtf8(c.Shown);
        EXPECT_EQ(Name(2)->text(), expected);
        // Rich text or an access letter would make the label narrower than its text.
        EXPECT_GE(Name(2)->width(), Name(2)->fontMetrics().horizontalAdvance(expected)) << c.Shown;
        // The label must equal its sizeHint after each new name, so it resizes to every name
        // rather than keeping an earlier width.
        EXPECT_EQ(Name(2)->size(), Name(2)->sizeHint());
    }
}

// A name too wide for its column must end at least 4 pixels left of the score label, shown with a
// trailing ellipsis, while the tooltip holds the full name.
TEST_F(DialogLeadersTest, ALongNameStopsBeforeTheScoreColumn) {
    LeaderName[gtLines][0] = std::string(255, '\xDF');  // 255 times "Я"
    LeaderName[gtLines][1] = "Ann";
    Form.ShowLeaders(gtLines);
    const QString full(255, QChar(0x042F));
    EXPECT_LE(Name(0)->geometry().right(), Score(0)->x() - 4);
    EXPECT_TRUE(Name(0)->text().endsWith(QChar(0x2026)));
    EXPECT_EQ(Name(0)->toolTip(), full);

    // The place is taken by a short name: the label shrinks to it.
    LeaderName[gtLines][0] = "Bo";
    Form.ShowLeaders(gtLines);
    EXPECT_EQ(Name(0)->text(), "Bo");
    EXPECT_EQ(Name(0)->size(), Name(0)->sizeHint());
    // Once the name fits again the tooltip must be cleared, not left holding the old long name.
    EXPECT_EQ(Name(0)->toolTip(), "");
}

// Each score, including negatives and both int32 extremes, must read exactly as QString::number
// prints it, with the label sized to its sizeHint.
TEST_F(DialogLeadersTest, ScoresAreDecimalText) {
    const int32_t scores[] = {0, 7, 1234567, -15, INT32_MAX, INT32_MIN};
    for (int32_t score : scores) {
        LeaderScore[gtSquares][4] = score;
        Form.ShowLeaders(gtSquares);
        EXPECT_EQ(Score(4)->text(), QString::number(score));
        EXPECT_EQ(Score(4)->size(), Score(4)->sizeHint());
    }
}

// Escape and Return sent to a radio button must leave the window open; only close() and btnOk hide
// it.
TEST_F(DialogLeadersTest, OkAndTheCloseButtonCloseEscapeDoesNot) {
    Form.ShowLeaders(gtLines);
    Form.show();
    QTest::keyClick(Button("rbLines"), Qt::Key_Escape);
    QTest::keyClick(Button("rbLines"), Qt::Key_Return);
    EXPECT_TRUE(Form.isVisible());
    Form.close();
    EXPECT_FALSE(Form.isVisible());
    Form.show();
    Button("btnOk")->click();
    EXPECT_FALSE(Form.isVisible());
}

}  // namespace
