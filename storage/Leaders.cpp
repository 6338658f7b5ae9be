#include "storage/Leaders.h"

#include <chrono>
#include <utility>

#include "engine/GameState.h"
#include "engine/Screen.h"
#include "engine/Spawn.h"
#include "platform/FileLock.h"
#include "platform/Files.h"

int32_t LeaderScore[VariantCount][LeaderPlaces];
std::string LeaderName[VariantCount][LeaderPlaces];

namespace {

constexpr const char* Magic = "TollyraLeaders";
// A file the game writes stays below 6 KiB; this bounds what a damaged or
// foreign file can cost at start-up.
constexpr std::size_t FileLimit = 1 << 20;
// What survives a restart of a name.
constexpr std::size_t NameKept = 24;
// The prompt's limit; also keeps every line of the file bounded.
constexpr std::size_t NameLimit = 255;

// How long a game end waits for another copy to finish writing the table.
// Past that it writes without the lock rather than hang or drop the entry.
constexpr auto LockWait = std::chrono::seconds(2);
// Set-aside copies tried before the write is given up: .bad, .bad.1, ...
constexpr int SetAsideNames = 1000;

// A regular file was there but refused when the table was last read: it is
// kept aside before a new table replaces it, so the player's old entries can
// be mended.
bool RefusedFileOnDisk = false;

// What the file held when this copy of the game last read or wrote it.
// Another copy working in the same folder may have written it since.
std::optional<std::string> KnownFileText;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// Control bytes would break a name over lines or end it unseen, so the reader
// skips them like white space and names never keep them.
bool IsControl(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7f;
}

class TLeadersReader {
public:
    explicit TLeadersReader(std::string_view text) : text_(text) {}

    bool Magic(std::string_view magic) {
        SkipWhile(IsSpace);
        const std::size_t start = pos_;
        while (pos_ < text_.size() && !IsSpace(text_[pos_])) ++pos_;
        return text_.substr(start, pos_ - start) == magic;
    }

    // A decimal integer with an optional sign; it ends at the first byte that
    // is no digit, as a stream read would.
    bool Int(int32_t& value) {
        SkipWhile(IsSpace);
        bool negative = false;
        if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) negative = text_[pos_++] == '-';
        const std::size_t start = pos_;
        int64_t result = 0;
        for (; pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9'; ++pos_) {
            result = result * 10 + (text_[pos_] - '0');
            if (result > int64_t{INT32_MAX} + 1) return false;
        }
        if (pos_ == start) return false;
        if (negative) result = -result;
        if (result > INT32_MAX) return false;
        value = static_cast<int32_t>(result);
        return true;
    }

    // Characters up to the next "#", each after skipping white space; the
    // first 24 are kept. False when the text ends before the "#".
    bool Name(std::string& name) {
        name.clear();
        for (;;) {
            SkipWhile([](char c) { return IsSpace(c) || IsControl(c); });
            if (pos_ == text_.size()) return false;
            const char c = text_[pos_++];
            if (c == '#') return true;
            if (name.size() < NameKept) name += c;
        }
    }

private:
    template <typename Pred>
    void SkipWhile(Pred skip) {
        while (pos_ < text_.size() && skip(text_[pos_])) ++pos_;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

// Keeps a refused file under a name of its own before it is replaced, never
// over an earlier one: the first free of table.bad, table.bad.1, table.bad.2...
// It keeps its own name too until the new table replaces it, so a write
// that then fails leaves it where it was. False when it could not be kept.
bool SetAsideRefusedFile(const std::string& table) {
    if (!RefusedFileOnDisk) return true;
    for (int n = 0; n < SetAsideNames; ++n) {
        const std::string aside = table + ".bad" + (n == 0 ? "" : "." + std::to_string(n));
        switch (KeepUnderName(table, aside)) {
            case TKeepResult::Kept:
            case TKeepResult::Missing: RefusedFileOnDisk = false; return true;
            case TKeepResult::Taken: continue;
            case TKeepResult::Failed: return false;
        }
    }
    return false;
}

// The first place of the variant that score beats, or -1.
int FirstPlaceBelow(int32_t type, int32_t score) {
    for (int p = 0; p < LeaderPlaces; ++p)
        if (LeaderScore[type][p] < score) return p;
    return -1;
}

std::optional<TLeaderTable> ReadLeadersFile(const std::string& path, std::string& text) {
    if (!ReadWholeFile(path, text, FileLimit)) return std::nullopt;
    return ParseLeaders(text);
}

void TakeTable(TLeaderTable& table, std::string& text) {
    for (int v = 0; v < VariantCount; ++v) {
        for (int p = 0; p < LeaderPlaces; ++p) {
            LeaderScore[v][p] = table.Score[v][p];
            LeaderName[v][p] = std::move(table.Name[v][p]);
        }
    }
    KnownFileText = std::move(text);
    // A file refused at the start has been replaced by a sound one since.
    RefusedFileOnDisk = false;
}

// Entries that another copy of the game recorded since this one last read or
// wrote the file are taken in before a new entry goes in, so writing it never
// erases them. A file as this copy left it changes nothing: the names in
// memory keep their blanks and full length until the next start. A file
// damaged since is kept aside when the table replaces it.
void TakeInOtherEntries(const std::string& path) {
    std::string text;
    std::optional<TLeaderTable> table = ReadLeadersFile(path, text);
    RefusedFileOnDisk = !table && IsRegularFile(path);
    if (table && text != KnownFileText) TakeTable(*table, text);
}

// Writes the table to the file path leads to (nothing when the links there
// lead nowhere); the player is told when it was not written whole.
bool WriteTable(const std::optional<std::string>& path) {
    std::string text = FormatLeaders();
    if (!path || !SetAsideRefusedFile(*path) || !WriteFileAtomically(*path, text)) {
        Screen().MessageBox("Не удалось сохранить таблицу лидеров", "Ошибка");
        return false;
    }
    KnownFileText = std::move(text);
    return true;
}

void Insert(int32_t type, int place, const std::string& name, int32_t score) {
    for (int q = LeaderPlaces - 1; q > place; --q) {
        LeaderName[type][q] = LeaderName[type][q - 1];
        LeaderScore[type][q] = LeaderScore[type][q - 1];
    }
    LeaderName[type][place] = name;
    LeaderScore[type][place] = score;
}

// Re-reads the table, puts the result in and writes the table, all under a
// lock beside the table's real file so that another copy's game end cannot
// come in between and be erased.
void InsertResult(int32_t type, int32_t score, const std::string& name) {
    const std::optional<std::string> path = ResolveLinks(LeadersFileName());
    TFileLock lock;
    if (path) {
        // Busy or refused: go on without it, as a game without the lock would.
        lock.Take(*path + ".lock", LockWait);
        TakeInOtherEntries(*path);
    }
    const int place = FirstPlaceBelow(type, score);
    if (place >= 0) {
        Insert(type, place, name, score);
        WriteTable(path);
    }
    if (path) lock.ReleaseAndRemove(*path + ".lock");
}

}  // namespace

const char* LeadersFileName() { return "Leaders.tbl"; }

std::string FormatLeaders() {
    std::string text = std::string(Magic) + "\n";
    for (int v = 0; v < VariantCount; ++v) {
        text += std::to_string(v) + "\n";
        for (int p = 0; p < LeaderPlaces; ++p) {
            // Names from the prompt are clean already; this keeps the file
            // sound whatever else put a name into memory.
            text += CleanLeaderName(LeaderName[v][p]) + "#\n";
            text += std::to_string(LeaderScore[v][p]) + "\n";
        }
    }
    return text;
}

std::optional<TLeaderTable> ParseLeaders(std::string_view text) {
    TLeadersReader reader(text);
    if (!reader.Magic(Magic)) return std::nullopt;
    TLeaderTable table;
    for (int v = 0; v < VariantCount; ++v) {
        // The blocks count in file order whatever number they carry.
        int32_t ignored = 0;
        if (!reader.Int(ignored)) return std::nullopt;
        for (int p = 0; p < LeaderPlaces; ++p)
            if (!reader.Name(table.Name[v][p]) || !reader.Int(table.Score[v][p])) return std::nullopt;
    }
    return table;
}

std::string CleanLeaderName(std::string_view name) {
    std::string clean;
    for (const char c : name) {
        if (clean.size() == NameLimit) break;
        if (c != '#' && !IsControl(c)) clean += c;
    }
    return clean;
}

void LoadLeaders() {
    std::string text;
    std::optional<TLeaderTable> table = ReadLeadersFile(LeadersFileName(), text);
    RefusedFileOnDisk = !table && IsRegularFile(LeadersFileName());
    if (!table) {
        Screen().MessageBox("Не удалось загрузить таблицу лидеров", "Ошибка");
        return;
    }
    TakeTable(*table, text);
}

bool SaveLeaders() { return WriteTable(ResolveLinks(LeadersFileName())); }

void RecordResult() {
    // The prompt and the leaders window run nested event loops; read what
    // this game earned before they open.
    const int32_t type = GameType;
    const int32_t score = Score;
    const int offered = IsVariant(type) ? FirstPlaceBelow(type, score) : -1;
    std::string name = "Captain Nemo";
    if (offered >= 0 && Screen().PromptName("Зал славы", "Введите Ваше имя", name)) {
        // The place is the one the score earns in the table as it is now.
        InsertResult(type, score, CleanLeaderName(name));
        Screen().ShowLeadersWindow();
    }
    QuickStart();
}

void ResetLeaders() {
    for (int v = 0; v < VariantCount; ++v) {
        for (int p = 0; p < LeaderPlaces; ++p) {
            LeaderScore[v][p] = 0;
            LeaderName[v][p].clear();
        }
    }
    RefusedFileOnDisk = false;
    KnownFileText.reset();
}
