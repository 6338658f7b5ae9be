#include "platform/StartFolder.h"

#include <system_error>

#include "platform/Folder.h"
#include "platform/PlayerFolder.h"
#include "platform/Process.h"

namespace {

std::string Text(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

void Say(TStartFolder& folder, const std::string& line) { folder.message += "tollyra: " + line + "\n"; }

}  // namespace

TStartFolder EnterPreparedFolder(const std::filesystem::path& shipped, const std::filesystem::path& player,
                                 const std::filesystem::path& temporaryBase) {
    TStartFolder folder;
    std::string error;
    if (player.empty()) {
        Say(folder, "no folder to keep the game's files in");
    } else {
        const TPreparedFolder prepared = PreparePlayerFolder(shipped, player);
        for (const std::string& failure : prepared.failures) Say(folder, failure);
        if (prepared.usable) {
            if (EnterFolder(player, error)) {
                folder.inPlayerFolder = true;
                return folder;
            }
            Say(folder, "cannot enter the folder " + Text(player) + ": " + error);
        }
    }
    // Without its folder the game runs in an empty one of its own, so it
    // writes nothing where the player did not ask.
    const auto scratch = MakeTemporaryFolder(temporaryBase, error);
    if (scratch && EnterFolder(*scratch, error)) {
        folder.temporary = *scratch;
        return folder;
    }
    std::error_code ignored;
    if (scratch) std::filesystem::remove(*scratch, ignored);
    Say(folder, "cannot make a temporary folder either (" + error + "); running in " +
                    Text(std::filesystem::current_path(ignored)));
    return folder;
}

void LeaveStartFolder(const TStartFolder& folder) {
    if (folder.temporary.empty()) return;
    std::error_code ignored;
    // A folder cannot be removed while it is the working folder on Windows.
    std::filesystem::current_path(folder.temporary.parent_path(), ignored);
    std::filesystem::remove_all(folder.temporary, ignored);
}
