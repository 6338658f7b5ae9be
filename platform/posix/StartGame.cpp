/*
 * Starts the game from the launcher: BecomeGame replaces the launcher's process with it, while
 * RunGame spawns it as a child, forwards hangup, interrupt, quit and terminate to it and waits for
 * it to end. Both give the game the launcher's arguments after argv[0], with the game's path as
 * argv[0].
 */
#include "platform/StartGame.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

extern char** environ;

namespace {

// Read by the signal handler; it stays zero until the spawn succeeds, so a signal that comes
// before then reaches no one.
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
    // A game killed by a signal gives 128 plus the signal's number, as a shell reports it:
    // SIGTERM, 15, gives 143.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
