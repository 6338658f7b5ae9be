// The game's own start in the player's folder, as on Windows, where no
// launcher prepares it: the launcher's rules hold, the name may be any
// Unicode, and a folder that cannot be had leaves a private temporary one.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/StartFolder.h"

namespace {

namespace fs = std::filesystem;

std::string Contents(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

void Write(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

class StartFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root_.isValid());
        before_ = fs::current_path();
        root = fs::path(root_.path().toStdU16String());
        shipped = root / "program";
        fs::create_directory(shipped);
        Write(shipped / "BKG.bmp", "shipped background");
        Write(shipped / "Balls.bmp", "shipped balls");
        // A profile under a Cyrillic name, its data folder not made yet.
        player = root / fs::path(u8"Пользователь") / "AppData" / "Local" / "Tollyra";
    }
    void TearDown() override {
        LeaveStartFolder(last_);
        fs::current_path(before_);
    }

    TStartFolder Start() {
        fs::current_path(root);
        last_ = EnterPreparedFolder(shipped, player, {root});
        return last_;
    }

    fs::path root, shipped, player;

private:
    QTemporaryDir root_;
    fs::path before_;
    TStartFolder last_;
};

TEST_F(StartFolderTest, FirstStartMakesTheFolderAndRunsThereWithThePicturesAndAnEmptyTable) {
    const TStartFolder folder = Start();
    EXPECT_TRUE(folder.inPlayerFolder) << folder.message;
    EXPECT_TRUE(folder.temporary.empty());
    EXPECT_TRUE(fs::equivalent(fs::current_path(), player));
    EXPECT_EQ(Contents("BKG.bmp"), "shipped background");
    EXPECT_EQ(Contents("Balls.bmp"), "shipped balls");
    EXPECT_EQ(Contents("Leaders.tbl").rfind("TollyraLeaders\n", 0), 0u);
}

// What the player made his own stays; what he lost of the pictures comes
// back; the table is laid down on the first start only.
TEST_F(StartFolderTest, LaterStartsKeepThePlayersFilesAndLayTheTableDownOnce) {
    Start();
    fs::current_path(root);
    Write(player / "BKG.bmp", "the player's own background");
    fs::remove(player / "Balls.bmp");
    fs::remove(player / "Leaders.tbl");
    Write(player / "tollyra.sav", "a saved game");

    const TStartFolder folder = Start();
    EXPECT_TRUE(folder.inPlayerFolder) << folder.message;
    EXPECT_EQ(Contents("BKG.bmp"), "the player's own background");
    EXPECT_EQ(Contents("Balls.bmp"), "shipped balls");
    EXPECT_FALSE(fs::exists("Leaders.tbl"));
    EXPECT_EQ(Contents("tollyra.sav"), "a saved game");
}

// A picture the game placed follows the one it ships; the player's own stays.
TEST_F(StartFolderTest, PicturesItPlacedAreRefreshedWhenTheGameShipsNewOnes) {
    Start();
    fs::current_path(root);
    Write(player / "BKG.bmp", "the player's own background");
    for (const char* name : {"BKG.bmp", "Balls.bmp"}) {
        Write(shipped / name, std::string("new ") + name);
        fs::last_write_time(shipped / name, fs::last_write_time(shipped / name) + std::chrono::hours(1));
    }
    const TStartFolder folder = Start();
    EXPECT_TRUE(folder.inPlayerFolder) << folder.message;
    EXPECT_EQ(Contents("Balls.bmp"), "new Balls.bmp");
    EXPECT_EQ(Contents("BKG.bmp"), "the player's own background");
}

// A file where the folder should be: the game runs in a folder of its own
// that goes at its end, and says why.
TEST_F(StartFolderTest, FolderThatCannotBeMadeLeavesATemporaryOneThatGoesAtTheEnd) {
    fs::create_directories(player.parent_path());
    Write(player, "not a folder");
    const TStartFolder folder = Start();
    EXPECT_FALSE(folder.inPlayerFolder);
    EXPECT_NE(folder.message.find("Tollyra"), std::string::npos) << folder.message;
    ASSERT_FALSE(folder.temporary.empty());
    EXPECT_TRUE(fs::equivalent(fs::current_path(), folder.temporary));
    EXPECT_TRUE(fs::is_empty(folder.temporary));
    EXPECT_EQ(Contents(player), "not a folder");
    Write("tollyra.sav", "a game of this run");
    LeaveStartFolder(folder);
    EXPECT_FALSE(fs::exists(folder.temporary));
}

}  // namespace
