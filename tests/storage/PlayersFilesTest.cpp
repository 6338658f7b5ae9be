// The files keep what the player made of them: a link stays a link and the
// file it leads to is written, and permissions come from the umask for a new
// file and from the old file for a replaced one.
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/GameState.h"
#include "tests/storage/StorageTest.h"

namespace {

namespace fs = std::filesystem;

class PlayersFilesTest : public StorageTest {
protected:
    void SetUp() override {
        StorageTest::SetUp();
        NewGame();
    }

    // Writes the file as the game does; returns the text it should now hold.
    std::string Write(TPlayerFile file) {
        if (file != TPlayerFile::LeaderTable) {
            SaveGame(file == TPlayerFile::Snapshot);
            return FormatSavedGame(CaptureGame());
        }
        GameType = gtLines;
        Score = 30;
        Screen.PromptAnswers = {"Ann"};
        RecordResult();
        return FormatLeaders();
    }

    static fs::perms Mode(const std::string& path) { return fs::status(path).permissions() & fs::perms::all; }
};

// The umask of this process while it lives.
class TUmask {
public:
    explicit TUmask(mode_t mask) : old_(::umask(mask)) {}
    ~TUmask() { ::umask(old_); }
    TUmask(const TUmask&) = delete;
    TUmask& operator=(const TUmask&) = delete;

private:
    mode_t old_;
};

TEST_F(PlayersFilesTest, ALinkStaysALinkAndTheFileItLeadsToIsWritten) {
    const struct {
        const char* Case;
        std::vector<std::pair<std::string, std::string>> Links;  // "@" stands for the file's name
        std::string Target;                                      // relative to the working folder
        bool TargetThere;
    } cases[] = {
        {"a link into another folder", {{"@", "shared/@"}}, "shared/@", true},
        {"an absolute link", {{"@", "ABS/shared/@"}}, "shared/@", true},
        // Each link counts from its own folder.
        {"a chain of links", {{"@", "shared/hop"}, {"shared/hop", "deeper/@"}}, "shared/deeper/@", true},
        {"a dangling link", {{"@", "shared/@"}}, "shared/@", false},
    };
    for (const TPlayerFile file : PlayerFiles) {
        const std::string name = NameOf(file);
        for (const auto& c : cases) {
            SCOPED_TRACE(name + ": " + c.Case);
            fs::remove_all("shared");
            for (const std::string& entry : Files()) fs::remove(entry);
            ResetLeaders();
            Screen.Boxes.clear();
            const auto place = [&](std::string text) {
                for (std::size_t at; (at = text.find('@')) != std::string::npos;) text.replace(at, 1, name);
                if (text.rfind("ABS/", 0) == 0) text = (WorkDir / text.substr(4)).string();
                return text;
            };
            const std::string target = place(c.Target);
            fs::create_directories(fs::path(target).parent_path());
            // Another copy's entry in a shared table is taken in, not lost.
            LeaderName[gtLines][0] = "Other";
            LeaderScore[gtLines][0] = 50;
            if (c.TargetThere) WriteText(target, file == TPlayerFile::LeaderTable ? FormatLeaders() : "old\n");
            ResetLeaders();
            for (const auto& [link, to] : c.Links) fs::create_symlink(place(to), place(link));

            const std::string expected = Write(file);
            EXPECT_TRUE(Screen.Boxes.empty());
            EXPECT_EQ(ReadText(target), expected);
            for (const auto& [link, to] : c.Links) {
                EXPECT_TRUE(fs::is_symlink(place(link))) << place(link);
                EXPECT_EQ(fs::read_symlink(place(link)), place(to));
            }
            EXPECT_EQ(Files(), (std::set<std::string>{name, "shared"}));
            if (file == TPlayerFile::LeaderTable && c.TargetThere) {
                EXPECT_EQ(LeaderName[gtLines][1], "Ann");
            }
            if (file == TPlayerFile::Snapshot) {
                EXPECT_TRUE(LoadGame(true)) << "a step back reads through the link";
            }
            // Nothing but the file itself was left in its real folder.
            std::set<std::string> beside;
            for (const auto& entry : fs::directory_iterator(fs::path(target).parent_path()))
                if (!fs::is_directory(entry.symlink_status())) beside.insert(entry.path().filename());
            std::set<std::string> expectedBeside = {name};
            for (const auto& [link, to] : c.Links)
                if (fs::path(place(link)).parent_path() == fs::path(target).parent_path())
                    expectedBeside.insert(fs::path(place(link)).filename());
            EXPECT_EQ(beside, expectedBeside);
        }
    }
}

// A loop has no file at its end: the write is reported and the links stay.
TEST_F(PlayersFilesTest, ALoopOfLinksIsReportedAndKept) {
    for (const TPlayerFile file : PlayerFiles) {
        const std::string name = NameOf(file);
        SCOPED_TRACE(name);
        Screen.Boxes.clear();
        fs::create_symlink("loop", name);
        fs::create_symlink(name, "loop");
        Write(file);
        EXPECT_EQ(Screen.Boxes, std::vector<std::string>{FailureBoxOf(file)});
        EXPECT_EQ(fs::read_symlink(name), "loop");
        EXPECT_EQ(Files(), (std::set<std::string>{name, "loop"}));
        fs::remove(name);
        fs::remove("loop");
    }
}

TEST_F(PlayersFilesTest, ANewFileTakesTheUmaskAndAReplacedOneKeepsItsMode) {
    using P = fs::perms;
    const P rw_r_r = P::owner_read | P::owner_write | P::group_read | P::others_read;
    const struct {
        mode_t Umask;
        std::optional<P> Before;  // the file's mode before, if there was one
        P After;
    } cases[] = {
        {022, std::nullopt, rw_r_r},
        {077, std::nullopt, P::owner_read | P::owner_write},
        {002, std::nullopt, rw_r_r | P::group_write},
        {0, std::nullopt, rw_r_r | P::group_write | P::others_write},
        // A private file stays private, a shared one shared, whatever the umask.
        {022, P::owner_read | P::owner_write, P::owner_read | P::owner_write},
        {077, rw_r_r | P::group_write, rw_r_r | P::group_write},
        // The game reads back what it writes.
        {022, P::group_read | P::others_read, rw_r_r},
    };
    for (const TPlayerFile file : PlayerFiles) {
        const std::string name = NameOf(file);
        for (const auto& c : cases) {
            SCOPED_TRACE(name + " umask " + std::to_string(c.Umask));
            fs::remove(name);
            ResetLeaders();
            if (c.Before) {
                WriteText(name, "old\n");
                fs::permissions(name, *c.Before);
            }
            {
                const TUmask umask(c.Umask);
                Write(file);
            }
            EXPECT_EQ(Mode(name), c.After);
            // Through a link, the file it leads to keeps its mode in turn.
            if (c.Before) {
                fs::rename(name, "real");
                fs::create_symlink("real", name);
                fs::permissions("real", *c.Before);
                const TUmask umask(c.Umask);
                Write(file);
                EXPECT_EQ(Mode("real"), c.After);
                fs::remove("real");
                fs::remove(name);
            }
        }
    }
}

}  // namespace
