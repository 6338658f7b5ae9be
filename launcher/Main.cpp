// tollyra: prepares the player's folder and starts the game in it.
//
// The game reads its pictures and leader table from, and writes its saves
// into, the folder it starts in: ${XDG_DATA_HOME:-~/.local/share}/tollyra.
// When that folder cannot be made or entered, the game starts in a fresh
// temporary folder that goes when the game ends (the game then shows its
// own boxes); only where not even that can be had is it not started. What
// went wrong is said on standard error.

#include "platform/PlayerFolder.h"
#include "platform/Folder.h"
#include "platform/Process.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace fs = std::filesystem;

namespace {

// One write per message, so two launchers at once do not mix their lines.
void Say(const std::string& text) {
    const std::string line = "tollyra: " + text + "\n";
    [[maybe_unused]] const auto written = ::write(2, line.data(), line.size());
}

// Beside the launcher unless the build put them at an absolute place.
fs::path Beside(const fs::path& launcher, const char* where) {
    const fs::path path(where);
    return path.is_absolute() ? path : (launcher.parent_path() / path).lexically_normal();
}

// The XDG rules: a variable that is empty or not an absolute path (a
// literal "~" included) is ignored.
fs::path AbsoluteFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] != '/') return {};
    return fs::path(value);
}

fs::path PlayerFolderPath() {
    fs::path data = AbsoluteFromEnvironment("XDG_DATA_HOME");
    if (data.empty()) {
        const fs::path home = AbsoluteFromEnvironment("HOME");
        if (home.empty()) return {};
        data = home / ".local" / "share";
    }
    // Not normalised: "link/.." means what the system makes of it.
    return data / "tollyra";
}

// TMPDIR as asked, relative to where the launcher started, so that the
// folder is found again to remove it after the game moved elsewhere.
fs::path TemporaryBase() {
    const char* value = std::getenv("TMPDIR");
    if (value == nullptr || value[0] == '\0') return "/tmp";
    std::error_code error;
    const fs::path base = fs::absolute(fs::path(value), error);
    return error ? fs::path("/tmp") : base;
}

}  // namespace

int main(int argc, char** argv) {
    static char noName[] = "tollyra";
    static char* noArguments[] = {noName, nullptr};
    if (argc < 1 || argv == nullptr || argv[0] == nullptr) argv = noArguments;
    const fs::path launcher = LauncherFile(argv[0]);
    const fs::path game = Beside(launcher, TOLLYRA_GAME);
    const fs::path shipped = Beside(launcher, TOLLYRA_DATA);

    std::string error;
    const fs::path folder = PlayerFolderPath();
    if (folder.empty()) {
        Say("neither XDG_DATA_HOME nor HOME is set to an absolute path: no folder to keep the game's files in");
    } else {
        const TPreparedFolder prepared = PreparePlayerFolder(shipped, folder);
        for (const std::string& failure : prepared.failures) Say(failure);
        if (prepared.usable) {
            if (EnterFolder(folder, error)) {
                Say("cannot start the game " + game.string() + ": " + BecomeGame(game, argv));
                return 127;
            }
            Say("cannot make or enter the folder " + folder.string() + ": " + error);
        }
    }

    // Without its folder the game runs in an empty one of its own, so it
    // writes nothing where the player did not ask.
    // A TMPDIR that cannot hold one gives way to /tmp, as for the game's own
    // private folders; never the folder the launcher was started in.
    std::optional<fs::path> scratch;
    for (const fs::path& base : {TemporaryBase(), fs::path("/tmp")}) {
        scratch = MakeTemporaryFolder(base, error);
        if (scratch && EnterFolder(*scratch, error)) break;
        std::error_code ignored;
        if (scratch) fs::remove(*scratch, ignored);
        scratch.reset();
    }
    if (!scratch) {
        Say("cannot make a temporary folder either (" + error + "): the game is not started");
        return 127;
    }
    const int status = RunGame(game, argv, error);
    if (status < 0) Say("cannot start the game " + game.string() + ": " + error);
    std::error_code ignored;
    fs::current_path("/", ignored);
    fs::remove_all(*scratch, ignored);
    return status < 0 ? 127 : status;
}
