// The claim in what only Linux folders hold: sockets.
#include "tests/ui/SingleInstanceTest.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>

namespace {

// A socket file as a copy that was killed leaves it: bound, then closed.
void LeaveDeadSocket(const char* name) {
    const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, name);
    ASSERT_EQ(::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::listen(socket, 1);
    ::close(socket);
}

TEST_F(SingleInstanceTest, ChannelElsewhereIsPrivateAndGoesWithTheHolder) {
    std::filesystem::create_directory(".tollyra.socket");
    std::string socket;
    {
        TSingleInstance running;
        ASSERT_EQ(running.Claim(), TClaim::Ours);
        std::ifstream record(".tollyra.socket-path");
        std::getline(record, socket);
        ASSERT_FALSE(socket.empty());
        struct stat info {};
        ASSERT_EQ(::stat(std::filesystem::path(socket).parent_path().c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        ASSERT_EQ(::stat(socket.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0077, 0u);
    }
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(socket).parent_path()));
    EXPECT_FALSE(std::filesystem::exists(".tollyra.socket-path"));
    EXPECT_TRUE(std::filesystem::is_directory(".tollyra.socket"));
}

}  // namespace

const std::vector<TFolderCase> SystemFolderCases{
    {"DeadCopysSocket", [] { LeaveDeadSocket(".tollyra.socket"); }},
    // A folder where no socket can be made: the channel lives in a private
    // folder elsewhere.
    {"NoSocketInTheFolder", [] { std::filesystem::create_directory(".tollyra.socket"); }},
};
