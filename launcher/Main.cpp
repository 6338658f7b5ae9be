// tollyra: prepares the player's folder and starts the game in it.
//
// The game reads its pictures and leader table from, and writes its saves
// into, the folder it starts in: ${XDG_DATA_HOME:-~/.local/share}/tollyra.
// When that folder cannot be made or entered, the game starts in a fresh
// temporary folder that goes when the game ends (the game then shows its
// own boxes); only where not even that can be had is it not started. What
// went wrong is said on standard error.

#include "platform/PlayerFolder.h"
#include "platform/Process.h"
#include "platform/StandardOutput.h"
#include "platform/StartFolder.h"
#include "platform/StartGame.h"

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

void Say(const std::string& text) { WriteStandardError("tollyra: " + text + "\n"); }

// Beside the launcher unless the build put them at an absolute place.
fs::path Beside(const fs::path& launcher, const char* where) {
    const fs::path path(where);
    return path.is_absolute() ? path : (launcher.parent_path() / path).lexically_normal();
}

}  // namespace

int main(int argc, char** argv) {
    static char noName[] = "tollyra";
    static char* noArguments[] = {noName, nullptr};
    if (argc < 1 || argv == nullptr || argv[0] == nullptr) argv = noArguments;
    const fs::path launcher = LauncherFile(argv[0]);
    const fs::path game = Beside(launcher, TOLLYRA_GAME);
    const fs::path shipped = Beside(launcher, TOLLYRA_DATA);

    const fs::path folder = PlayerFolderPath();
    if (folder.empty())
        Say("neither XDG_DATA_HOME nor HOME is set to an absolute path: no folder to keep the game's files in");
    const TEnteredFolder entered = EnterPlayerOrTemporaryFolder(shipped, folder, TemporaryBases());
    for (const std::string& failure : entered.failures) Say(failure);
    if (entered.inPlayerFolder) {
        Say("cannot start the game " + game.string() + ": " + BecomeGame(game, argv));
        return 127;
    }
    if (entered.temporary.empty()) {
        // Not even /tmp: never play in the folder the launcher was started in.
        Say("cannot make a temporary folder either (" + entered.temporaryFailure + "): the game is not started");
        return 127;
    }
    std::string error;
    const int status = RunGame(game, argv, error);
    if (status < 0) Say("cannot start the game " + game.string() + ": " + error);
    std::error_code ignored;
    fs::current_path("/", ignored);
    fs::remove_all(entered.temporary, ignored);
    return status < 0 ? 127 : status;
}
