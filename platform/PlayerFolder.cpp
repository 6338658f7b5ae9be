#include "platform/PlayerFolder.h"

#include <system_error>

#include "platform/Folder.h"
#include "platform/Process.h"
#include "platform/Sha256.h"

namespace {

constexpr const char* Records = ".placed";
constexpr const char* Table = "Leaders.tbl";
// Far above any picture the game ships; a bigger file is not one of ours.
constexpr std::size_t PictureLimit = 64u << 20;

std::string UntouchedTable() {
    std::string table = "TollyraLeaders\n";
    for (char variant = '0'; variant <= '3'; ++variant) {
        table += variant;
        table += '\n';
        for (int place = 0; place < 5; ++place) table += "#\n0\n";
    }
    return table;
}

std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// UTF-8 whatever the system's own encoding of paths; path::string() may
// throw where the folder's name has no form in a narrow code page.
std::string Text(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

bool IsPicture(const std::string& name) {
    return name.size() > 4 && name.compare(name.size() - 4, 4, ".bmp") == 0;
}

class TPlacer {
public:
    TPlacer(const TFolder& shipped, const TFolder& player, const TFolder* records, TPreparedFolder& result)
        : shipped_(shipped), player_(player), records_(records), result_(result) {}

    void Place(const std::string& name) {
        const TFolder::TEntry source = shipped_.Look(name, TFolder::TLinks::Follow);
        const TFolder::TEntry target = player_.Look(name);
        if (records_ != nullptr && target.kind == TFolder::TKind::File) {
            // The steady case costs a few looks and no reading: the shipped
            // picture still has the time of the one placed, and the placed
            // one was not changed after its record. This only ever skips
            // work; it never decides to overwrite.
            const TFolder::TEntry record = records_->Look(name + ".sha256");
            const TFolder::TEntry stamp = records_->Look(name + ".shipped");
            if (record.kind == TFolder::TKind::File && stamp.kind == TFolder::TKind::File &&
                stamp.modified == source.modified && target.modified <= record.modified)
                return;
        }
        std::string data, error;
        if (!shipped_.Read(name, data, PictureLimit, TFolder::TLinks::Follow, error)) {
            Fail("cannot read " + Text(shipped_.Path() / name) + ": " + error);
            return;
        }
        if (target.kind != TFolder::TKind::None) {
            // A link, a folder or anything but a plain file is the player's.
            if (target.kind != TFolder::TKind::File) return;
            std::string present;
            if (!player_.Read(name, present, PictureLimit, TFolder::TLinks::Keep, error)) return;
            if (present == data) {
                // Already the shipped one: only the records may lag behind,
                // after a crash between the copy and its record.
                Record(name, data, source);
                return;
            }
            if (!PlacedByUs(name, present)) return;
        }
        if (!player_.Replace(name, data, std::nullopt, error)) {
            Fail("cannot place " + Text(player_.Path() / name) + ": " + error);
            return;
        }
        result_.placed.push_back(name);
        Record(name, data, source);
    }

    void LayDownTable() {
        if (records_ != nullptr && records_->Look(Table).kind != TFolder::TKind::None) return;
        std::string error;
        if (player_.Look(Table).kind == TFolder::TKind::None) {
            // Added, never replaced: a table a game wrote meanwhile stays.
            if (!player_.Add(Table, UntouchedTable(), error)) {
                Fail("cannot write " + Text(player_.Path() / Table) + ": " + error);
                return;
            }
            result_.tableLaidDown = true;
        }
        // Without records the table is laid down whenever it is missing,
        // which is still better than a game without one.
        if (records_ != nullptr && !records_->Add(Table, "", error))
            Fail("cannot record " + Text(records_->Path() / Table) + ": " + error);
    }

private:
    bool PlacedByUs(const std::string& name, const std::string& present) const {
        std::string record, error;
        return records_ != nullptr &&
               records_->Read(name + ".sha256", record, 4096, TFolder::TLinks::Keep, error) &&
               Trimmed(record) == Sha256Hex(present);
    }

    void Record(const std::string& name, const std::string& data, const TFolder::TEntry& source) {
        if (records_ == nullptr) return;
        std::string error;
        const std::string record = name + ".sha256";
        if (!records_->Replace(record, Sha256Hex(data) + "\n", std::nullopt, error)) {
            Fail("cannot record " + Text(records_->Path() / record) + ": " + error);
            return;
        }
        const std::string stamp = name + ".shipped";
        if (!records_->Replace(stamp, "", source.modified, error))
            Fail("cannot record " + Text(records_->Path() / stamp) + ": " + error);
    }

    void Fail(std::string text) { result_.failures.push_back(std::move(text)); }

    const TFolder& shipped_;
    const TFolder& player_;
    const TFolder* records_;
    TPreparedFolder& result_;
};

}  // namespace

TPreparedFolder PreparePlayerFolder(const std::filesystem::path& shippedFolder,
                                    const std::filesystem::path& playerFolder) {
    TPreparedFolder result;
    std::string error;
    TFolder player;
    if (!player.Open(playerFolder, true, error)) {
        result.failures.push_back("cannot make or enter the folder " + Text(playerFolder) + ": " + error);
        return result;
    }
    result.usable = true;
    // A folder closed to writing, a file named .placed, a full disk: the
    // records cannot be kept, but the game still starts there with what the
    // folder holds.
    TFolder records;
    if (!records.OpenInside(player, Records, error)) {
        result.failures.push_back("cannot record what was placed in " + Text(playerFolder / Records) + ": " +
                                  error);
    }
    TFolder shipped;
    if (!shipped.Open(shippedFolder, false, error)) {
        result.failures.push_back("cannot read the game's pictures in " + Text(shippedFolder) + ": " + error);
    }
    TPlacer placer(shipped, player, records.IsOpen() ? &records : nullptr, result);
    if (shipped.IsOpen()) {
        for (const std::string& name : shipped.Files())
            if (IsPicture(name)) placer.Place(name);
    }
    placer.LayDownTable();
    return result;
}

TEnteredFolder EnterPlayerOrTemporaryFolder(const std::filesystem::path& shippedFolder,
                                            const std::filesystem::path& playerFolder,
                                            const std::vector<std::filesystem::path>& temporaryBases) {
    TEnteredFolder result;
    std::string error;
    if (!playerFolder.empty()) {
        TPreparedFolder prepared = PreparePlayerFolder(shippedFolder, playerFolder);
        result.failures = std::move(prepared.failures);
        if (prepared.usable) {
            if (EnterFolder(playerFolder, error)) {
                result.inPlayerFolder = true;
                return result;
            }
            result.failures.push_back("cannot make or enter the folder " + Text(playerFolder) + ": " + error);
        }
    }
    for (const std::filesystem::path& base : temporaryBases) {
        const auto scratch = MakeTemporaryFolder(base, error);
        if (scratch && EnterFolder(*scratch, error)) {
            result.temporary = *scratch;
            return result;
        }
        std::error_code ignored;
        if (scratch) std::filesystem::remove(*scratch, ignored);
        result.temporaryFailure = error;
    }
    return result;
}
