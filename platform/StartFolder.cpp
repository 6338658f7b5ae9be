/*
 * Enters the folder the game will run in and collects, as lines for standard error, what went
 * wrong on the way. EnterPreparedFolder leaves the real work to EnterPlayerOrTemporaryFolder and
 * copies its outcome into a TStartFolder; LeaveStartFolder undoes a temporary folder when the run
 * ends.
 */
#include "platform/StartFolder.h"

#include <system_error>

#include "platform/PlayerFolder.h"

namespace {

std::string Text(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// Each line starts with "tollyra: " and ends in a line break, so message can go to standard error
// as it is.
void Say(TStartFolder& folder, const std::string& line) { folder.message += "tollyra: " + line + "\n"; }

}  // namespace

TStartFolder EnterPreparedFolder(const std::filesystem::path& shipped, const std::filesystem::path& player,
                                 const std::vector<std::filesystem::path>& temporaryBases) {
    TStartFolder folder;
    if (player.empty()) Say(folder, "no folder to keep the game's files in");
    const TEnteredFolder entered = EnterPlayerOrTemporaryFolder(shipped, player, temporaryBases);
    for (const std::string& failure : entered.failures) Say(folder, failure);
    folder.inPlayerFolder = entered.inPlayerFolder;
    folder.temporary = entered.temporary;
    // Neither folder could be had: the game stays where it was started, and that folder is named
    // so the player can see where its files go.
    if (!entered.inPlayerFolder && entered.temporary.empty()) {
        std::error_code ignored;
        Say(folder, "cannot make a temporary folder either (" + entered.temporaryFailure + "); running in " +
                        Text(std::filesystem::current_path(ignored)));
    }
    return folder;
}

void LeaveStartFolder(const TStartFolder& folder) {
    if (folder.temporary.empty()) return;
    std::error_code ignored;
    // A folder cannot be removed while it is the working folder on Windows.
    std::filesystem::current_path(folder.temporary.parent_path(), ignored);
    std::filesystem::remove_all(folder.temporary, ignored);
}
