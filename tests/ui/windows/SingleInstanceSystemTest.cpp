// The claim in what only Windows folders do: the channel is named after the
// folder's identity, not its path.
#include "tests/ui/SingleInstanceTest.h"

#include <cwctype>
#include <fstream>
#include <string>

namespace {

// A folder reached by another spelling of its path (Windows paths ignore
// case) is the same folder, and its game is found there.
TEST_F(SingleInstanceTest, SameFolderByAnotherSpellingOfItsPathGivesWay) {
    TSingleInstance running;
    ASSERT_EQ(running.Claim(), TClaim::Ours);
    std::wstring other = std::filesystem::current_path().wstring();
    for (wchar_t& letter : other) letter = static_cast<wchar_t>(std::towupper(letter));
    ASSERT_NE(other, std::filesystem::current_path().wstring());
    std::filesystem::current_path(other);
    EXPECT_EQ(ClaimBeside(), TClaim::GaveWay);
}

}  // namespace

const std::vector<TFolderCase> SystemFolderCases{
    // What a copy that was killed leaves: its lock file, with no pipe.
    {"DeadCopysLockFile", [] { std::ofstream(TSingleInstance::LockName) << "left behind"; }},
};
