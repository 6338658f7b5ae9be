#include "storage/SaveGame.h"

#include "engine/GameState.h"
#include "engine/Screen.h"
#include "platform/Files.h"
#include "storage/BackgroundWriter.h"

#include <algorithm>
#include <utility>

namespace {

constexpr const char* Magic = "TollyraSave";
// Far above any file the game writes; bounds what a damaged file can cost.
constexpr std::size_t FileLimit = 1 << 20;

// The undo snapshot this copy of the game took last, and the generation its
// writer gave it. Another copy in the same folder may have written the file
// since; its position belongs to another game and must not be stepped back
// into.
std::optional<std::string> OwnSnapshot;
uint64_t OwnGeneration = 0;

// The saved game the player asked for last, and its writer's generation.
uint64_t SavedGeneration = 0;

// A file the player linked elsewhere is written where the link leads.
bool WriteSaveFile(bool undo, const std::string& text) {
    const std::optional<std::string> path = ResolveLinks(SaveFileName(undo));
    return path && WriteFileAtomically(*path, text);
}

TBackgroundWriter& SnapshotWriter() {
    static TBackgroundWriter writer([](const std::string& text) { return WriteSaveFile(true, text); }, true);
    return writer;
}

// Beside a busy disk the saved game's syncs, too, take longer than a frame.
TBackgroundWriter& SavedWriter() {
    static TBackgroundWriter writer([](const std::string& text) { return WriteSaveFile(false, text); }, true);
    return writer;
}

// Tells the player how the last saved game went, once it is known: whether
// it was written, or nothing while it is not (or was told already). A save
// that a newer one replaced is not told.
std::optional<bool> TellSaved() {
    const std::optional<TBackgroundWriter::TResult> result = SavedWriter().TakeResult();
    if (!result || result->Generation != SavedGeneration) return std::nullopt;
    if (result->Written) {
        Screen().SetStatus(1, "Игра сохранена");
    } else {
        Screen().MessageBox("Не удалось сохранить игру!", "Ошибка");
    }
    return result->Written;
}

// Stepping back to an older snapshot would be worse than no step back.
void SnapshotLost() {
    OwnSnapshot.reset();
    Screen().SetBackEnabled(false);
    Screen().MessageBox("Не удалось записать ход для отмены: шаг назад недоступен.", "Ошибка");
}

// The writer's news about the last snapshot, when it failed.
bool LastSnapshotFailed() {
    const std::optional<TBackgroundWriter::TResult> result = SnapshotWriter().TakeResult();
    return result && result->Generation == OwnGeneration && !result->Written && OwnSnapshot;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// Splits the text into words separated by any run of white space.
class TWords {
public:
    explicit TWords(std::string_view text) : text_(text) {}

    bool Next(std::string_view& word) {
        while (pos_ < text_.size() && IsSpace(text_[pos_])) ++pos_;
        if (pos_ == text_.size()) return false;
        const std::size_t start = pos_;
        while (pos_ < text_.size() && !IsSpace(text_[pos_])) ++pos_;
        word = text_.substr(start, pos_ - start);
        return true;
    }

    // A decimal integer with an optional sign that fits 32 bits, within bounds.
    bool Int(int32_t& value, int32_t low, int32_t high) {
        std::string_view word;
        if (!Next(word) || word.size() > 12) return false;
        std::size_t i = word[0] == '+' || word[0] == '-' ? 1 : 0;
        if (i == word.size()) return false;
        long long result = 0;
        for (; i < word.size(); ++i) {
            if (word[i] < '0' || word[i] > '9') return false;
            result = result * 10 + (word[i] - '0');
        }
        if (word[0] == '-') result = -result;
        if (result < low || result > high) return false;
        value = static_cast<int32_t>(result);
        return true;
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

}  // namespace

const char* SaveFileName(bool undo) { return undo ? "~tollyra.sav" : "tollyra.sav"; }

std::string FormatSavedGame(const TSavedGame& game) {
    std::string text = std::string(Magic) + "\n";
    auto line = [&text](int32_t value) { text += std::to_string(value) + "\n"; };
    line(game.GameType);
    line(game.Score);
    line(static_cast<int32_t>(game.Balls.size()));
    for (int32_t color : game.NextColors) line(color);
    for (const TSavedBall& ball : game.Balls) {
        line(ball.X);
        line(ball.Y);
        line(ball.Color);
    }
    return text;
}

std::optional<TSavedGame> ParseSavedGame(std::string_view text) {
    TWords words(text);
    std::string_view magic;
    if (!words.Next(magic) || magic != Magic) return std::nullopt;
    TSavedGame game;
    int32_t count = 0;
    if (!words.Int(game.GameType, gtLines, gtRegions) || !words.Int(game.Score, 0, INT32_MAX) ||
        !words.Int(count, 0, CellCount))
        return std::nullopt;
    for (int32_t& color : game.NextColors)
        if (!words.Int(color, 0, ColorCount - 1)) return std::nullopt;
    bool taken[CellCount] = {};
    for (int32_t k = 0; k < count; ++k) {
        TSavedBall ball{};
        if (!words.Int(ball.X, 0, BoardSize - 1) || !words.Int(ball.Y, 0, BoardSize - 1) ||
            !words.Int(ball.Color, 0, ColorCount - 1))
            return std::nullopt;
        bool& cell = taken[ball.X + BoardSize * ball.Y];
        if (cell) return std::nullopt;
        cell = true;
        game.Balls.push_back(ball);
    }
    return game;
}

TSavedGame CaptureGame() {
    TSavedGame game;
    game.GameType = GameType;
    game.Score = Score;
    for (int i = 0; i < 3; ++i) game.NextColors[i] = NextColors[i];
    // A vanishing ball has scored already; kept in the file it would form its
    // figure and score again after a load.
    for (int32_t i = 0; i < BallCount; ++i)
        if (!Balls[i]->Disappearing) game.Balls.push_back({Balls[i]->X, Balls[i]->Y, Balls[i]->Color});
    return game;
}

void RestoreGame(const TSavedGame& game) {
    Screen().ResetBoardImage();
    ClearBalls();
    AppearCount = 0;
    for (uint8_t& cell : FreeCells) cell = 1;
    FreeCount = CellCount;
    GameType = game.GameType;
    Score = game.Score;
    for (int i = 0; i < 3; ++i) NextColors[i] = game.NextColors[i];
    for (const TSavedBall& saved : game.Balls) {
        TBall* ball = new TBall(saved.X, saved.Y, BallCount, saved.Color);
        Balls[ball->Index] = ball;
        ball->DrawBall(RestFrame);
        --FreeCount;
        FreeCells[saved.X + BoardSize * saved.Y] = 0;
    }
    DrawScore();
    DrawNextColors();
}

bool SaveGame(bool undo) {
    std::string text = FormatSavedGame(CaptureGame());
    if (undo) {
        OwnSnapshot = text;
        OwnGeneration = SnapshotWriter().Submit(std::move(text));
        // Written in place, the outcome is known already; in the background
        // a failure comes later, through CheckSnapshotWrite.
        if (LastSnapshotFailed()) {
            SnapshotLost();
            return false;
        }
        Screen().SetBackEnabled(true);
        return true;
    }
    SavedGeneration = SavedWriter().Submit(std::move(text));
    // Written in place (or already, in the background) the outcome is told
    // now; otherwise CheckFileWrites tells it.
    return TellSaved().value_or(true);
}

bool LoadGame(bool undo) {
    // A snapshot found lost now is told instead: its box says why.
    if (undo && CheckSnapshotWrite()) return false;
    if (!undo) {
        // The saved game the player asked for last is the one to load: its
        // write ends first (bounded, as at the close), and is told.
        SavedWriter().Finish(TBackgroundWriter::CloseWait);
        TellSaved();
    }
    std::string text;
    bool read = ReadWholeFile(SaveFileName(undo), text, FileLimit);
    if (undo) {
        Screen().SetBackEnabled(false);
        // The file as this copy wrote it, or about to be written by it.
        const bool writing = SnapshotWriter().Pending();
        read = OwnSnapshot && ((read && (text == *OwnSnapshot || SnapshotWriter().Wrote(text))) || (!read && writing));
        if (read) text = *OwnSnapshot;
    }
    const std::optional<TSavedGame> game = read ? ParseSavedGame(text) : std::nullopt;
    if (!game) {
        Screen().MessageBox("Ошибка при загрузке игры!", "Ошибка");
        return false;
    }
    RestoreGame(*game);
    return true;
}

void WriteFilesInBackground(bool background) {
    SnapshotWriter().SetInPlace(!background);
    SavedWriter().SetInPlace(!background);
}

bool CheckSnapshotWrite() {
    if (Screen().ModalOpen() || !LastSnapshotFailed()) return false;
    SnapshotLost();
    return true;
}

void CheckFileWrites() {
    CheckSnapshotWrite();
    if (!Screen().ModalOpen()) TellSaved();
}

void SetWriteWake(std::function<void()> wake) {
    SnapshotWriter().SetWake(wake);
    SavedWriter().SetWake(std::move(wake));
}

bool FinishFileWrites(std::chrono::milliseconds bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    const bool snapshot = SnapshotWriter().Finish(bound);
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return SavedWriter().Finish(std::max(left, std::chrono::milliseconds(0))) && snapshot;
}

void ForgetUndoSnapshot() {
    for (TBackgroundWriter* writer : {&SnapshotWriter(), &SavedWriter()}) {
        writer->SetWake(nullptr);
        writer->SetInPlace(true);
        writer->SetWrite(nullptr);
        writer->TakeResult();
    }
    OwnSnapshot.reset();
}

void SetSnapshotWriteForTests(std::function<bool(const std::string& text)> write) {
    SnapshotWriter().SetWrite(std::move(write));
}
