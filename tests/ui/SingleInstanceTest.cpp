#include "tests/ui/SingleInstanceTest.h"

#include <string>

namespace {

using namespace std::chrono_literals;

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

std::vector<TFolderCase> FolderCases() {
    std::vector<TFolderCase> cases{{"Fresh", [] {}}};
    cases.insert(cases.end(), SystemFolderCases.begin(), SystemFolderCases.end());
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Folders, SingleInstanceFolderTest, ::testing::ValuesIn(FolderCases()),
                         [](const auto& info) { return std::string(info.param.Name); });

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
