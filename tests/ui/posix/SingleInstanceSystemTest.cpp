// The claim in what only Linux folders hold: sockets.
#include "tests/ui/SingleInstanceTest.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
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

// A "chmod -R" of the data folder while the game runs: the next start must
// still find the running copy's lock held and its socket in place.
TEST_F(SingleInstanceTest, ALockFileMadeReadableUnderItsHolderStaysItsHolders) {
    TSingleInstance running;
    ASSERT_EQ(running.Claim(), TClaim::Ours);
    std::filesystem::permissions(TSingleInstance::LockName, std::filesystem::perms::group_read,
                                 std::filesystem::perm_options::add);
    EXPECT_EQ(ClaimBeside(), TClaim::GaveWay);
    EXPECT_TRUE(std::filesystem::is_socket(".tollyra.socket"));
}

// What a copy that crashed left, the next start of the same player removes:
// its temporary files once nobody writes them, and the private folder of its
// socket once nobody answers there. Anything else stays.
TEST_F(SingleInstanceTest, AStartRemovesOnlyTheLeftoversOfACrashedCopy) {
    namespace fs = std::filesystem;
    const auto write = [](const char* name, bool old) {
        std::ofstream(name) << "half";
        if (old) fs::last_write_time(name, fs::file_time_type::clock::now() - std::chrono::minutes(5));
    };
    write(".tollyra.sav.0123456789ab.tmp", true);
    write(".Leaders.tbl.abcdefghijkl.tmp", false);  // a writer may be at work
    write(".notes.tmp", true);                       // not a name the game makes
    write("Leaders.tbl.abcdefghijkl.tmp", true);
    const bool root = ::geteuid() == 0;
    if (root) {
        write(".~tollyra.sav.mnopqrstuvwx.tmp", true);
        ASSERT_EQ(::chown(".~tollyra.sav.mnopqrstuvwx.tmp", 65534, 65534), 0);
    }
    // Two recorded socket folders in turn: one a copy still answers on, then
    // one whose copy crashed.
    const auto plant = [&](bool live) {
        std::string folder = (fs::path(folder_.path().toStdString()) / "tollyra-XXXXXX").string();
        EXPECT_NE(::mkdtemp(folder.data()), nullptr);
        const std::string socket = folder + "/socket";
        const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, socket.c_str());
        EXPECT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::listen(listener, 1);
        if (!live) ::close(listener);
        std::ofstream(".tollyra.socket-path") << socket;
        return std::make_pair(folder, live ? listener : -1);
    };
    const auto [answering, listener] = plant(true);
    {
        TSingleInstance running;
        ASSERT_EQ(running.Claim(), TClaim::Ours);
    }
    EXPECT_TRUE(fs::is_socket(answering + "/socket"));
    ::close(listener);
    const auto [crashed, none] = plant(false);
    TSingleInstance running;
    ASSERT_EQ(running.Claim(), TClaim::Ours);
    EXPECT_FALSE(fs::exists(crashed));

    EXPECT_FALSE(fs::exists(".tollyra.sav.0123456789ab.tmp"));
    EXPECT_TRUE(fs::exists(".Leaders.tbl.abcdefghijkl.tmp"));
    EXPECT_TRUE(fs::exists(".notes.tmp"));
    EXPECT_TRUE(fs::exists("Leaders.tbl.abcdefghijkl.tmp"));
    if (root) {
        EXPECT_TRUE(fs::exists(".~tollyra.sav.mnopqrstuvwx.tmp"));
    }
}

}  // namespace

const std::vector<TFolderCase> SystemFolderCases{
    {"DeadCopysSocket", [] { LeaveDeadSocket(".tollyra.socket"); }},
    // A folder where no socket can be made: the channel lives in a private
    // folder elsewhere.
    {"NoSocketInTheFolder", [] { std::filesystem::create_directory(".tollyra.socket"); }},
};
