// The folder's claim within one process: a second claimer runs in a thread of
// its own, as a second start would in a process of its own, while this
// thread's event loop lets the holder answer. Whole programs are tried by
// tests/e2e/single_instance_test.py.
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTemporaryDir>
#include <QThread>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <memory>

#include "ui/SingleInstance.h"

namespace {

using namespace std::chrono_literals;
using TClaim = TSingleInstance::TClaim;

class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        before_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_.path().toStdString());
    }
    void TearDown() override { std::filesystem::current_path(before_); }

    // A second claim of the folder while this thread serves the holder.
    static TClaim ClaimBeside(std::chrono::milliseconds wait = TSingleInstance::AnswerWait) {
        TClaim claim = TClaim::Unclaimed;
        QEventLoop loop;
        std::unique_ptr<QThread> second(QThread::create([&] {
            TSingleInstance other;
            claim = other.Claim(wait);
        }));
        QObject::connect(second.get(), &QThread::finished, &loop, &QEventLoop::quit);
        second->start();
        loop.exec();
        second->wait();
        return claim;
    }

    QTemporaryDir folder_;
    std::filesystem::path before_;
};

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

struct TFolderCase {
    const char* Name;
    void (*Prepare)();
};

class SingleInstanceFolderTest : public SingleInstanceTest, public ::testing::WithParamInterface<TFolderCase> {};

// The holder answers a second start, which gives way, once per start; when
// the holder ends, it leaves nothing that keeps the next start from the folder.
TEST_P(SingleInstanceFolderTest, SecondStartGivesWayAndTheFolderIsFreeAfterwards) {
    GetParam().Prepare();
    {
        TSingleInstance running;
        ASSERT_EQ(running.Claim(), TClaim::Ours);
        int asked = 0;
        QObject::connect(&running, &TSingleInstance::comeForward, [&] { ++asked; });
        EXPECT_EQ(ClaimBeside(), TClaim::GaveWay);
        EXPECT_EQ(ClaimBeside(), TClaim::GaveWay);
        EXPECT_EQ(asked, 2);
    }
    TSingleInstance next;
    EXPECT_EQ(next.Claim(), TClaim::Ours);
    EXPECT_EQ(ClaimBeside(), TClaim::GaveWay);
}

INSTANTIATE_TEST_SUITE_P(
    Folders, SingleInstanceFolderTest,
    ::testing::Values(TFolderCase{"Fresh", [] {}},
                      TFolderCase{"DeadCopysSocket", [] { LeaveDeadSocket(".tollyra.socket"); }},
                      // A folder where no socket can be made: the channel
                      // lives in a private folder elsewhere.
                      TFolderCase{"NoSocketInTheFolder",
                                  [] { std::filesystem::create_directory(".tollyra.socket"); }}),
    [](const auto& info) { return std::string(info.param.Name); });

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

// A holder that no longer answers (closing, or stopped: here it stops
// answering) keeps its folder: a start says so rather than giving way in
// silence or starting a second game there.
TEST_F(SingleInstanceTest, HolderThatDoesNotAnswerIsReportedNotGivenWayTo) {
    auto running = std::make_unique<TSingleInstance>();
    ASSERT_EQ(running->Claim(), TClaim::Ours);
    running->StopAnswering();
    EXPECT_EQ(ClaimBeside(200ms), TClaim::NotResponding);
    running.reset();
    EXPECT_EQ(ClaimBeside(200ms), TClaim::Ours);
}

// A holder whose event loop does not run (a stopped or hung copy) is not
// taken for one that came forward.
TEST_F(SingleInstanceTest, HolderThatNeverServesItsCallsIsReported) {
    TSingleInstance running;
    ASSERT_EQ(running.Claim(), TClaim::Ours);
    TSingleInstance second;
    EXPECT_EQ(second.Claim(200ms), TClaim::NotResponding);
}

// Where no lock file of this account can be made, the game runs unclaimed.
TEST_F(SingleInstanceTest, FolderThatCannotHoldTheLockLeavesTheGameUnclaimed) {
    std::filesystem::create_directory(TSingleInstance::LockName);
    TSingleInstance running;
    EXPECT_EQ(running.Claim(), TClaim::Unclaimed);
}

}  // namespace
