/*
 * Support for the storage tests: the name and the failure message for each file the game writes,
 * byte-exact reads and writes of files, a listing of the working folder, and ways to move balls by
 * clicks. LegalMoves numbers each cell as X + BoardSize * Y. Move turns such a number back into
 * the two clicks a player makes. TGameView::Of records the game and the fake screen, so a test can
 * check that nothing changed.
 */
#include "tests/storage/StorageTest.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include "engine/GameState.h"

// The empty string is returned only for a value that is none of the three enumerators.
const char* NameOf(TPlayerFile file) {
    switch (file) {
        case TPlayerFile::SavedGame: return "tollyra.sav";
        case TPlayerFile::Snapshot: return "~tollyra.sav";
        case TPlayerFile::LeaderTable: return "Leaders.tbl";
    }
    return "";
}

const char* FailureBoxOf(TPlayerFile file) {
    switch (file) {
        case TPlayerFile::SavedGame: return "Не удалось сохранить игру!|Ошибка";
        case TPlayerFile::Snapshot: return "Не удалось записать ход для отмены: шаг назад недоступен.|Ошибка";
        case TPlayerFile::LeaderTable: return "Не удалось сохранить таблицу лидеров|Ошибка";
    }
    return "";
}

void StorageTest::WriteText(const std::string& name, const std::string& text) {
    // Binary mode stops newline translation, and trunc drops any old content, so the file holds
    // exactly text.
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out << text;
    // The ASSERT ends only this helper, so a caller that must stop on failure checks
    // HasFatalFailure.
    ASSERT_TRUE(out.good()) << name;
}

std::optional<std::string> StorageTest::ReadText(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    // A file that cannot be opened gives nullopt, which tests can tell apart from an empty file.
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::set<std::string> StorageTest::Files() const {
    std::set<std::string> names;
    // Only this folder is listed, not its subfolders, and each entry is kept as a bare file name.
    for (const auto& entry : std::filesystem::directory_iterator(WorkDir)) names.insert(entry.path().filename().string());
    return names;
}

void StorageTest::StartBusyGame() {
    SetGameType(gtCrosses);
    NewGame();
    Run(80 + 40);  // initAppear, then the first grow-in frame
    ASSERT_TRUE(TimerOn(TimerId::appearTimer));
    Click(Balls[1]->X, Balls[1]->Y);
    ASSERT_EQ(SelectedBall, 1);
    ASSERT_TRUE(TimerOn(TimerId::jumpTimer));
    Screen.SetStatus(1, "Wrong move!");
}

std::vector<std::pair<int32_t, int32_t>> StorageTest::LegalMoves() {
    std::vector<std::pair<int32_t, int32_t>> moves;
    for (int32_t i = 0; i < BallCount; ++i)
        for (const int32_t cell : ReachableFrom(Balls[i]->X + BoardSize * Balls[i]->Y)) moves.emplace_back(i, cell);
    return moves;
}

void StorageTest::Move(int32_t ball, int32_t cell) {
    Click(Balls[ball]->X, Balls[ball]->Y);
    // The inverse of X + BoardSize * Y: the remainder gives the column and the quotient gives the
    // row.
    Click(cell % BoardSize, cell / BoardSize);
}

bool StorageTest::MoveSomeBall(unsigned choice) {
    const std::vector<std::pair<int32_t, int32_t>> moves = LegalMoves();
    if (moves.empty()) return false;
    // The choice wraps around the list: with 3 legal moves, choice 5 picks moves[2].
    const auto [ball, cell] = moves[choice % moves.size()];
    Move(ball, cell);
    return true;
}

TGameView TGameView::Of(const TFakeScreen& screen) {
    TGameView view{};
    view.Game = FormatSavedGame(CaptureGame());
    for (int id = 0; id < TimerCount; ++id) view.Timers[id] = TimerOn(static_cast<TimerId>(id));
    // The global selection is read, not the screen, because the screen keeps no selected ball.
    view.SelectedBall = ::SelectedBall;
    for (int32_t cell = 0; cell < CellCount; ++cell) view.Cells[cell] = screen.Cells[cell];
    for (int i = 0; i < 3; ++i) view.Previews[i] = screen.Previews[i];
    view.ShownScore = screen.ShownScore;
    view.Status[0] = screen.Status[0];
    view.Status[1] = screen.Status[1];
    view.BackEnabled = screen.BackEnabled;
    return view;
}

std::ostream& operator<<(std::ostream& out, const TGameView& view) {
    out << "game [" << view.Game << "] timers";
    for (bool on : view.Timers) out << ' ' << on;
    out << " selected " << view.SelectedBall << " score shown " << view.ShownScore << " status [" << view.Status[0]
        << "|" << view.Status[1] << "] back " << view.BackEnabled;
    return out;
}
