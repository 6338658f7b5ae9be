// The leader table: placing a result, the names as entered and as read back,
// and the reader on sound and damaged files.
#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/GameState.h"
#include "platform/FileLock.h"
#include "tests/storage/StorageTest.h"

namespace {

// One row of a variant's table; the defaulted equality lets EXPECT_EQ compare whole vectors of
// rows.
struct TPlace {
    std::string Name;
    int32_t Score;
    bool operator==(const TPlace&) const = default;
};

// Lets gtest print a row in a failure message, for example "Ann" 30.
std::ostream& operator<<(std::ostream& out, const TPlace& place) {
    return out << '"' << place.Name << "\" " << place.Score;
}

// Copies the global table of one variant into LeaderPlaces rows; type must be a valid variant
// index, since the arrays are indexed without a check.
std::vector<TPlace> Places(int32_t type) {
    std::vector<TPlace> places;
    for (int p = 0; p < LeaderPlaces; ++p) places.push_back({LeaderName[type][p], LeaderScore[type][p]});
    return places;
}

// Takes places to hold at least LeaderPlaces rows, since it indexes them without a check.
void SetPlaces(int32_t type, const std::vector<TPlace>& places) {
    for (int p = 0; p < LeaderPlaces; ++p) {
        LeaderName[type][p] = places[p].Name;
        LeaderScore[type][p] = places[p].Score;
    }
}

// What a variant's table equals when no result has ever been placed in it.
const std::vector<TPlace> NoPlaces(LeaderPlaces, TPlace{"", 0});

// The file of a table whose every place is empty but the given first place
// of each variant, one value or name per line.
std::string FileWithTops(const std::string (&tops)[VariantCount], const std::string& blockNumbers = "0123") {
    // Each top string carries its own name end and score, such as "Ann#\n30", and blockNumbers
    // gives one character per variant. With four variants and five places this makes 1 magic line
    // plus 4 × (1 + 2 + 4 × 2) = 45 lines.
    std::string text = "TollyraLeaders\n";
    for (int v = 0; v < VariantCount; ++v) {
        text += std::string(1, blockNumbers[v]) + "\n" + tops[v] + "\n";
        for (int p = 1; p < LeaderPlaces; ++p) text += "#\n0\n";
    }
    return text;
}

class LeadersTest : public StorageTest {
protected:
    // Whether the last RecordResult ended with a new game of the variant.
    void ExpectNewGame(int32_t type) {
        // Every RecordResult, whether or not it places a result, ends with a new game of the same
        // variant: three balls, score 0 and the initAppear timer running.
        EXPECT_EQ(BallCount, 3);
        EXPECT_EQ(Score, 0);
        EXPECT_EQ(GameType, type);
        EXPECT_TRUE(TimerOn(TimerId::initAppear));
    }

    // Clears the table in memory, then reads it back from the file, as a fresh start of the game
    // would.
    void Restart() {
        ResetLeaders();
        LoadLeaders();
    }
};

TEST_F(LeadersTest, TheFirstResultTakesTheTopPlaceAndTheFileHoldsTheWholeTable) {
    GameType = gtCrosses;
    Score = 10;
    Screen.PromptAnswers = {"Tester"};
    RecordResult();

    EXPECT_EQ(Screen.Prompts, std::vector<std::string>{"Зал славы|Введите Ваше имя|Captain Nemo"});
    EXPECT_EQ(Places(gtCrosses), (std::vector<TPlace>{{"Tester", 10}, {"", 0}, {"", 0}, {"", 0}, {"", 0}}));
    // The file holds all four variant blocks even though only one changed; the crosses block is
    // numbered 2, and the name ends in a hash.
    EXPECT_EQ(ReadText("Leaders.tbl"),
              "TollyraLeaders\n"
              "0\n#\n0\n#\n0\n#\n0\n#\n0\n#\n0\n"
              "1\n#\n0\n#\n0\n#\n0\n#\n0\n#\n0\n"
              "2\nTester#\n10\n#\n0\n#\n0\n#\n0\n#\n0\n"
              "3\n#\n0\n#\n0\n#\n0\n#\n0\n#\n0\n");
    EXPECT_EQ(Screen.LeadersShown, 1);
    EXPECT_TRUE(Screen.Boxes.empty());
    // The leaders window comes before the new game.
    const auto leaders = std::find(Screen.Log.begin(), Screen.Log.end(), "leaders");
    EXPECT_NE(std::find(leaders, Screen.Log.end(), "reset"), Screen.Log.end());
    ExpectNewGame(gtCrosses);
}

// A result placed equal to an existing score goes below it. A score that only ties the last place,
// such as 10 against E's 10, or a score of 0, is offered no place.
TEST_F(LeadersTest, AResultGoesBelowEqualScoresAndPushesTheLastOut) {
    const std::vector<TPlace> table = {{"A", 50}, {"B", 40}, {"C", 30}, {"D", 20}, {"E", 10}};
    const struct {
        int32_t Score;
        std::optional<std::vector<TPlace>> Expected;  // nothing: no place offered
    } cases[] = {
        {30, {{{"A", 50}, {"B", 40}, {"C", 30}, {"New", 30}, {"D", 20}}}},
        {60, {{{"New", 60}, {"A", 50}, {"B", 40}, {"C", 30}, {"D", 20}}}},
        {11, {{{"A", 50}, {"B", 40}, {"C", 30}, {"D", 20}, {"New", 11}}}},
        {10, std::nullopt},
        {0, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Score);
        // Each case starts with clean state and no file, so whether the file exists afterwards
        // tells whether a place was written.
        ResetGameState();
        ResetLeaders();
        std::filesystem::remove("Leaders.tbl");
        Screen.Prompts.clear();
        Screen.LeadersShown = 0;
        SetPlaces(gtSquares, table);
        // A top result in another variant that must come through untouched.
        SetPlaces(gtLines, {{"Other", 70}, {"", 0}, {"", 0}, {"", 0}, {"", 0}});
        GameType = gtSquares;
        Score = c.Score;
        Screen.PromptAnswers = {"New"};

        RecordResult();
        // When no place is offered, the table must be what was set.
        EXPECT_EQ(Places(gtSquares), c.Expected.value_or(table));
        EXPECT_EQ(Places(gtLines)[0], (TPlace{"Other", 70}));
        EXPECT_EQ(Screen.Prompts.size(), c.Expected ? 1u : 0u);
        EXPECT_EQ(Screen.LeadersShown, c.Expected ? 1 : 0);
        EXPECT_EQ(std::filesystem::exists("Leaders.tbl"), c.Expected.has_value());
        ExpectNewGame(gtSquares);
    }
}

// A nullopt answer stands for a cancelled prompt. Score 45 would have taken third place, yet
// neither the table nor the file changes, no table is shown, and the new game still follows.
TEST_F(LeadersTest, CancelLeavesTableAndFileAlone) {
    SetPlaces(gtRegions, {{"A", 50}, {"B", 40}, {"", 0}, {"", 0}, {"", 0}});
    ASSERT_TRUE(SaveLeaders());
    const std::string file = *ReadText("Leaders.tbl");
    GameType = gtRegions;
    Score = 45;
    Screen.PromptAnswers = {std::nullopt};

    RecordResult();
    EXPECT_EQ(Screen.Prompts.size(), 1u);
    EXPECT_EQ(Places(gtRegions), (std::vector<TPlace>{{"A", 50}, {"B", 40}, {"", 0}, {"", 0}, {"", 0}}));
    EXPECT_EQ(ReadText("Leaders.tbl"), file);
    EXPECT_EQ(Screen.LeadersShown, 0);
    ExpectNewGame(gtRegions);
}

// Kept is the name in memory right after entry: hashes, line breaks and control bytes are dropped,
// but blanks stay and up to 255 characters remain. AfterRestart is the name as read back from the
// file: without blanks and cut to 24 characters.
TEST_F(LeadersTest, NamesAsEnteredAndAfterARestart) {
    const struct {
        const char* Case;
        std::string Entered;
        std::string Kept;
        std::string AfterRestart;
    } cases[] = {
        {"blanks", "Captain Nemo", "Captain Nemo", "CaptainNemo"},
        {"blanks only", "   ", "   ", ""},
        {"empty", "", "", ""},
        {"30 letters", std::string(30, 'q'), std::string(30, 'q'), std::string(24, 'q')},
        {"24 letters and blanks", " abcdefghijkl mnopqrstuvwx ", " abcdefghijkl mnopqrstuvwx ",
         "abcdefghijklmnopqrstuvwx"},
        {"Cyrillic in Windows-1251", "\xc8\xe2\xe0\xed", "\xc8\xe2\xe0\xed", "\xc8\xe2\xe0\xed"},
        {"hashes", "#1 player#", "1 player", "1player"},
        {"line breaks and control bytes", std::string("a\nb\r\0c\td\x7f", 9), "abcd", "abcd"},
        {"longer than the prompt allows", std::string(300, 'x'), std::string(255, 'x'), std::string(24, 'x')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        ResetLeaders();
        std::filesystem::remove("Leaders.tbl");
        GameType = gtLines;
        Score = 10;
        Screen.PromptAnswers = {c.Entered};
        RecordResult();
        EXPECT_EQ(LeaderName[gtLines][0], c.Kept);
        const std::string file = *ReadText("Leaders.tbl");
        // The file always has 45 lines, as FileWithTops counts them, so no entered name can add a
        // line or split an entry.
        EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 45);

        Restart();
        EXPECT_EQ(LeaderName[gtLines][0], c.AfterRestart);
        EXPECT_EQ(LeaderScore[gtLines][0], 10);
        // Other variants' tables stay empty after the file is read back.
        EXPECT_EQ(Places(gtSquares), NoPlaces);
    }
    EXPECT_TRUE(Screen.Boxes.empty());
}

// The reader takes each block in file order whatever number the block carries. It accepts any
// white space between items and drops white space inside names. It cuts names to 24 characters and
// ignores anything after the last score.
TEST_F(LeadersTest, TheReaderTakesBlocksInFileOrderAndAnyWhiteSpace) {
    const std::string tops[VariantCount] = {"Zero#\n0", "One#\n1", "Two#\n2", "Three#\n3"};
    const std::string sound = FileWithTops(tops);
    std::string oneLine = sound;
    std::replace(oneLine.begin(), oneLine.end(), '\n', ' ');
    std::string crlf;
    for (char c : sound) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    // These spread names must come back as the plain names, for example "Z e\tr\n\no  #0" as Zero
    // with score 0; "+1" reads as 1.
    const std::string spreadNames[VariantCount] = {"Z e\tr\n\no  #0", "One#+1", "T\r\nwo#\n2", "Three\n#3\n"};
    const std::string longName[VariantCount] = {"Zero" + std::string(500'000, 'z') + "#0", "One#1", "Two#2",
                                                "Three#3"};

    const struct {
        const char* Case;
        std::string Text;
        const char* TopOfLines;
    } cases[] = {
        {"as written", sound, "Zero"},
        {"wrong and unordered variant numbers", FileWithTops(tops, "3097"), "Zero"},
        {"one line", oneLine, "Zero"},
        {"carriage returns", crlf, "Zero"},
        {"names spread over blanks and lines", FileWithTops(spreadNames), "Zero"},
        {"a name far over 24 characters", FileWithTops(longName), "Zerozzzzzzzzzzzzzzzzzzzz"},
        {"junk after the last score", sound + "Junk#x\n", "Zero"},
        {"leading white space", "\n \t\r\n" + sound, "Zero"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        ResetLeaders();
        Screen.Boxes.clear();
        WriteText("Leaders.tbl", c.Text);
        LoadLeaders();
        EXPECT_TRUE(Screen.Boxes.empty());
        EXPECT_EQ(Places(gtLines)[0], (TPlace{c.TopOfLines, 0}));
        EXPECT_EQ(Places(gtSquares)[0], (TPlace{"One", 1}));
        EXPECT_EQ(Places(gtCrosses)[0], (TPlace{"Two", 2}));
        EXPECT_EQ(Places(gtRegions)[0], (TPlace{"Three", 3}));
        EXPECT_EQ(Places(gtRegions)[4], (TPlace{"", 0}));
    }
}

TEST_F(LeadersTest, ADamagedFileLoadsNothingAndIsNotOverwritten) {
    // The first place of lines carries score 7, so a file that loaded despite its damage would
    // show up in the table in memory.
    const std::string tops[VariantCount] = {"Zero#\n7", "#\n0", "#\n0", "#\n0"};
    const std::string sound = FileWithTops(tops);
    const std::string withHash[VariantCount] = {"Ze#ro#\n7", "#\n0", "#\n0", "#\n0"};
    const std::string overflow[VariantCount] = {"Zero#\n2147483648", "#\n0", "#\n0", "#\n0"};
    // The offsets follow the text: "TollyraLeaders" is 14 characters and adding the next line's
    // "0" makes 16. Cutting 4 characters drops the last "#\n0\n" entry, cutting 2 drops its "0\n",
    // and 2 << 20 adds 2 MiB of hashes. 2147483648 is one past the largest 32-bit int.
    const struct {
        const char* Case;
        std::optional<std::string> Text;  // nothing: no file
    } cases[] = {
        {"missing file", std::nullopt},
        {"empty file", ""},
        {"magic in another letter case", "tollyraLeaders" + sound.substr(14)},
        {"magic with more letters", "TollyraLeadersX" + sound.substr(14)},
        {"only the magic", "TollyraLeaders\n"},
        {"ends inside a name", sound.substr(0, sound.size() - 4) + "Ann"},
        {"ends before the last score", sound.substr(0, sound.size() - 2)},
        {"a hash inside a name", FileWithTops(withHash)},
        {"a score over 32 bits", FileWithTops(overflow)},
        {"a block number that is no number", "TollyraLeaders\nx" + sound.substr(16)},
        {"binary junk", std::string("\x7f" "ELF\0\0\x01", 7) + sound},
        {"a huge file", sound + std::string(2 << 20, '#')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        ResetLeaders();
        std::filesystem::remove("Leaders.tbl");
        Screen.Boxes.clear();
        if (c.Text) WriteText("Leaders.tbl", *c.Text);
        // A row set before loading shows that a refused file leaves the table in memory as it was.
        SetPlaces(gtCrosses, {{"Kept", 5}, {"", 0}, {"", 0}, {"", 0}, {"", 0}});
        const std::string before = FormatLeaders();

        LoadLeaders();
        EXPECT_EQ(Screen.Boxes, std::vector<std::string>{"Не удалось загрузить таблицу лидеров|Ошибка"});
        EXPECT_EQ(FormatLeaders(), before);
        // ReadText yields nothing for a missing file, so this also checks that loading neither
        // creates nor rewrites the file.
        EXPECT_EQ(ReadText("Leaders.tbl"), c.Text);
    }
}

// The damaged table ends inside the second place of the first block. The second answer is used by
// the second RecordResult.
TEST_F(LeadersTest, ADamagedFileIsKeptAsideWhenANewTableReplacesIt) {
    const std::string damaged = "TollyraLeaders\n0\nAnna#\n120\nBoris#\n";
    WriteText("Leaders.tbl", damaged);
    LoadLeaders();
    ASSERT_EQ(Screen.Boxes.size(), 1u);

    GameType = gtLines;
    Score = 30;
    Screen.PromptAnswers = {"First", "Second"};
    RecordResult();
    EXPECT_EQ(ReadText("Leaders.tbl.bad"), damaged);
    Restart();
    EXPECT_EQ(Places(gtLines)[0], (TPlace{"First", 30}));

    // Only the refused file is kept; a sound table is simply replaced.
    Score = 40;
    // The table is sound this time, so it is replaced in place: the set-aside copy is unchanged
    // and only the load's error box has been shown.
    RecordResult();
    EXPECT_EQ(ReadText("Leaders.tbl.bad"), damaged);
    EXPECT_EQ(Screen.Boxes.size(), 1u);
    EXPECT_EQ(Files(), (std::set<std::string>{"Leaders.tbl", "Leaders.tbl.bad"}));
}

// A table found damaged, at the start or only at a game end, is kept under
// the first free set-aside name; earlier set-aside tables stay as they were.
TEST_F(LeadersTest, ADamagedTableIsKeptAsideUnderAFreeName) {
    const std::string sound = FileWithTops({"Anna#\n120", "#\n0", "#\n0", "#\n0"});
    const std::string damaged = "TollyraLeaders\n0\nBoris#\n";
    const struct {
        const char* Case;
        bool DamagedAtStart;
        std::vector<std::string> Earlier;
        std::string Aside;
    } cases[] = {
        {"damaged at the start", true, {}, "Leaders.tbl.bad"},
        {"damaged after the start", false, {}, "Leaders.tbl.bad"},
        {"damaged at the start, one kept before", true, {"Leaders.tbl.bad"}, "Leaders.tbl.bad.1"},
        {"damaged after the start, two kept before", false, {"Leaders.tbl.bad", "Leaders.tbl.bad.1"},
         "Leaders.tbl.bad.2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        // Every file in the folder is removed between cases, including set-aside copies from
        // earlier cases.
        for (const std::string& name : Files()) std::filesystem::remove(name);
        ResetLeaders();
        Screen.Boxes.clear();
        for (const std::string& name : c.Earlier) WriteText(name, "kept before as " + name);
        WriteText("Leaders.tbl", c.DamagedAtStart ? damaged : sound);
        LoadLeaders();
        // The file is damaged only behind the table already loaded, so the damage is first found
        // when the game end reads the file again.
        if (!c.DamagedAtStart) WriteText("Leaders.tbl", damaged);

        GameType = gtSquares;
        Score = 30;
        Screen.PromptAnswers = {"Ann"};
        RecordResult();
        EXPECT_EQ(ReadText(c.Aside), damaged);
        for (const std::string& name : c.Earlier) EXPECT_EQ(ReadText(name), "kept before as " + name);
        // The table in memory, as read at the start, with the new entry.
        EXPECT_EQ(ReadText("Leaders.tbl"),
                  FileWithTops({c.DamagedAtStart ? "#\n0" : "Anna#\n120", "Ann#\n30", "#\n0", "#\n0"}));
        // The folder must hold exactly the earlier set-aside files, the new table and the one new
        // set-aside copy.
        std::set<std::string> files(c.Earlier.begin(), c.Earlier.end());
        files.insert({"Leaders.tbl", c.Aside});
        EXPECT_EQ(Files(), files);
        // An error box appears only when the damage was found by loading at the start.
        EXPECT_EQ(Screen.Boxes.size(), c.DamagedAtStart ? 1u : 0u);
    }
}

// Another copy that keeps the lock, or a lock that cannot be made, costs a
// bounded wait at most: the entry is still written.
TEST_F(LeadersTest, AGameEndWritesItsEntryWhenTheLockCannotBeHad) {
    // Either another lock holder has the lock, or a folder stands where the lock file would be
    // made; in both cases the entry must still reach the file without an error box.
    const struct {
        const char* Case;
        bool Held;
    } cases[] = {{"held by another copy", true}, {"a folder in the way", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        ResetLeaders();
        std::filesystem::remove("Leaders.tbl");
        TFileLock other;
        if (c.Held) ASSERT_EQ(other.Take("Leaders.tbl.lock"), TFileLock::TResult::Taken);
        else std::filesystem::create_directory("Leaders.tbl.lock");

        GameType = gtRegions;
        Score = 25;
        Screen.PromptAnswers = {"Ann"};
        RecordResult();
        EXPECT_EQ(ReadText("Leaders.tbl"), FileWithTops({"#\n0", "#\n0", "#\n0", "Ann#\n25"}));
        EXPECT_TRUE(Screen.Boxes.empty());
        EXPECT_TRUE(std::filesystem::exists("Leaders.tbl.lock")) << "another's lock file stays";
        // The lock and its file are cleared so the next case starts without either.
        other.Release();
        std::filesystem::remove("Leaders.tbl.lock");
    }
}

TEST_F(LeadersTest, AVariantOutsideTheTableIsOfferedNoPlace) {
    // One below the first variant, one past the last, and the largest int: none gets a prompt or a
    // file, but each still ends with a new game.
    for (const int32_t type : {-1, 4, INT32_MAX}) {
        SCOPED_TRACE(type);
        ResetGameState();
        GameType = type;
        Score = 1000;
        Screen.PromptAnswers = {"Nobody"};
        RecordResult();
        EXPECT_TRUE(Screen.Prompts.empty());
        EXPECT_EQ(BallCount, 3);
        EXPECT_EQ(Score, 0);
    }
    EXPECT_FALSE(std::filesystem::exists("Leaders.tbl"));
}

}  // namespace
