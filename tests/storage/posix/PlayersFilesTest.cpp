// The files keep what the player made of them: a link stays a link and the
// file it leads to is written, and permissions come from the umask for a new
// file and from the old file for a replaced one.
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdint>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/GameState.h"
#include "platform/posix/PosixHelpers.h"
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

// Where the kernel's protected_symlinks follows a link: anywhere but in a
// sticky folder anyone may write to, where only the follower's own links
// and those of the folder's owner are followed.
TEST(LinkRuleTest, FollowsALinkWhereTheKernelWould) {
    const struct {
        const char* Case;
        mode_t Folder;
        uid_t FolderOwner, LinkOwner;
        bool Followed;
    } cases[] = {
        {"the player's own link in the temporary folder", 01777, 0, 1000, true},
        {"root's link in the temporary folder", 01777, 0, 0, true},
        {"another account's link in the temporary folder", 01777, 0, 2000, false},
        {"the folder owner's link in a shared folder", 01777, 2000, 2000, true},
        {"another account's link in a folder that is not sticky", 0777, 0, 2000, true},
        {"another account's link in a sticky folder only its group may write", 01770, 0, 2000, true},
    };
    for (const auto& c : cases) {
        struct stat link {}, folder {};
        folder.st_mode = S_IFDIR | c.Folder;
        folder.st_uid = c.FolderOwner;
        link.st_mode = S_IFLNK | 0777;
        link.st_uid = c.LinkOwner;
        EXPECT_EQ(MayFollowLink(link, folder, 1000), c.Followed) << c.Case;
    }
}

// Another account plants a link under the name the player's own link leads
// to in the temporary folder: the write fails as any failed write does and
// the file it aimed at stays untouched.
TEST_F(PlayersFilesTest, AnotherAccountsLinkInASharedFolderIsNotFollowed) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving a link to another account needs root";
    fs::create_directory("shared");
    fs::permissions("shared", fs::perms::all | fs::perms::sticky_bit);
    WriteText("precious", "precious\n");
    for (const TPlayerFile file : PlayerFiles) {
        const std::string name = NameOf(file);
        SCOPED_TRACE(name);
        Screen.Boxes.clear();
        fs::create_symlink("shared/" + name, name);
        fs::create_symlink((WorkDir / "precious").string(), "shared/" + name);
        ASSERT_EQ(::lchown(("shared/" + name).c_str(), 65534, 65534), 0);
        Write(file);
        EXPECT_EQ(Screen.Boxes, std::vector<std::string>{FailureBoxOf(file)});
        EXPECT_EQ(ReadText("precious"), "precious\n");
        EXPECT_TRUE(fs::is_symlink("shared/" + name));
    }
}

// A replaced file keeps its group and its access list, so that nobody
// outside the group the player chose reads it.
TEST_F(PlayersFilesTest, AReplacedFileKeepsItsGroupAndItsAccessList) {
    gid_t group = 0;
    if (::geteuid() == 0) {
        group = 65534;
    } else {
        gid_t groups[64];
        const int count = ::getgroups(64, groups);
        for (int i = 0; i < count; ++i)
            if (groups[i] != ::getegid()) group = groups[i];
        if (group == 0) GTEST_SKIP() << "this account has no second group to give a file";
    }
    // An access list that lets account 65534 read: the owner, that account,
    // the group, the mask, the others (the kernel's form of it, version 2).
    std::string list = {2, 0, 0, 0};
    const auto entry = [&list](std::uint16_t tag, std::uint16_t perm, std::uint32_t id) {
        for (int i = 0; i < 2; ++i) list += static_cast<char>((tag >> (8 * i)) & 0xff);
        for (int i = 0; i < 2; ++i) list += static_cast<char>((perm >> (8 * i)) & 0xff);
        for (int i = 0; i < 4; ++i) list += static_cast<char>((id >> (8 * i)) & 0xff);
    };
    entry(0x01, 6, 0xffffffff);
    entry(0x02, 4, 65534);
    entry(0x04, 4, 0xffffffff);
    entry(0x10, 4, 0xffffffff);
    entry(0x20, 0, 0xffffffff);
    for (const TPlayerFile file : PlayerFiles) {
        const std::string name = NameOf(file);
        SCOPED_TRACE(name);
        fs::remove(name);
        ResetLeaders();
        WriteText(name, "old\n");
        ASSERT_EQ(::chown(name.c_str(), static_cast<uid_t>(-1), group), 0);
        ASSERT_EQ(::chmod(name.c_str(), 0640), 0);
        const bool listed = ::setxattr(name.c_str(), "system.posix_acl_access", list.data(), list.size(), 0) == 0;
        Write(file);
        struct stat info {};
        ASSERT_EQ(::stat(name.c_str(), &info), 0);
        EXPECT_EQ(info.st_gid, group);
        EXPECT_EQ(info.st_mode & 0777, 0640u);
        if (!listed) continue;  // a file system without access lists
        std::string kept(256, '\0');
        const ssize_t size = ::getxattr(name.c_str(), "system.posix_acl_access", kept.data(), kept.size());
        kept.resize(size < 0 ? 0 : static_cast<std::size_t>(size));
        EXPECT_EQ(kept, list);
    }
}

}  // namespace
