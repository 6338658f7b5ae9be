#include "platform/Process.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string_view>
#include <vector>

extern char** environ;

namespace {

volatile sig_atomic_t gamePid = 0;

void PassOn(int signal) {
    if (gamePid > 0) ::kill(gamePid, signal);
}

std::vector<char*> GameArguments(const std::filesystem::path& game, char** argv) {
    std::vector<char*> arguments{const_cast<char*>(game.c_str())};
    for (char** argument = argv + 1; *argument != nullptr; ++argument) arguments.push_back(*argument);
    arguments.push_back(nullptr);
    return arguments;
}

}  // namespace

std::filesystem::path LauncherFile(const char* argv0) {
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) return self;
    // Without /proc: the name it was started by, looked up on PATH as the
    // shell did.
    std::string_view name = argv0;
    if (name.find('/') == std::string_view::npos) {
        const char* path = std::getenv("PATH");
        std::string_view folders = path != nullptr ? path : "";
        while (true) {
            const std::size_t colon = folders.find(':');
            const std::filesystem::path candidate =
                std::filesystem::path(folders.substr(0, colon).empty() ? "." : folders.substr(0, colon)) / name;
            if (::access(candidate.c_str(), X_OK) == 0) return std::filesystem::canonical(candidate, error);
            if (colon == std::string_view::npos) break;
            folders.remove_prefix(colon + 1);
        }
    }
    self = std::filesystem::canonical(std::filesystem::path(name), error);
    return error ? std::filesystem::absolute(std::filesystem::path(name), error) : self;
}

bool EnterFolder(const std::filesystem::path& folder, std::string& error) {
    if (::chdir(folder.c_str()) != 0) {
        error = std::strerror(errno);
        return false;
    }
    // As cd would: the game and its shell children see where they are.
    ::setenv("PWD", folder.c_str(), 1);
    return true;
}

std::string BecomeGame(const std::filesystem::path& game, char** argv) {
    std::vector<char*> arguments = GameArguments(game, argv);
    ::execv(game.c_str(), arguments.data());
    return std::strerror(errno);
}

int RunGame(const std::filesystem::path& game, char** argv, std::string& error) {
    std::vector<char*> arguments = GameArguments(game, argv);
    pid_t pid = 0;
    const int failed = ::posix_spawn(&pid, game.c_str(), nullptr, nullptr, arguments.data(), environ);
    if (failed != 0) {
        error = std::strerror(failed);
        return -1;
    }
    gamePid = pid;
    struct sigaction passOn {};
    passOn.sa_handler = PassOn;
    ::sigemptyset(&passOn.sa_mask);
    for (int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTERM}) ::sigaction(signal, &passOn, nullptr);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            error = std::strerror(errno);
            return -1;
        }
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
