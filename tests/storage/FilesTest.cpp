// The whole-file reads and writes on their own, on each system: exact bytes
// in and out, a write that fails leaves the old file and no stray file, and
// names in Cyrillic letters work.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/Files.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = MakeTempFolder("tollyra-files-");
        ASSERT_FALSE(root_.empty());
        // "Игра": every name below goes through a folder in Cyrillic letters.
        folder_ = Utf8(root_) + "/\xd0\x98\xd0\xb3\xd1\x80\xd0\xb0";
        ASSERT_TRUE(fs::create_directory(FromUtf8(folder_)));
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    std::string Path(const std::string& name) const { return folder_ + "/" + name; }
    std::set<std::string> Names() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(FromUtf8(folder_))) names.insert(Utf8(entry.path().filename()));
        return names;
    }
    std::string Bytes(const std::string& name) const {
        std::ifstream in(FromUtf8(Path(name)), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path root_;
    std::string folder_;
};

// Line ends, a NUL and Windows-1251 bytes must come back untouched.
const std::string Awkward = std::string("TollyraSave\r\n1\n\0\xc8\xe2\xe0\xed\n", 19);

TEST_F(FilesTest, WritesAndReadsBackExactBytesReplacingTheOldFile) {
    const std::string name = "\xd1\x84\xd0\xb0\xd0\xb9\xd0\xbb.sav";  // "файл.sav"
    ASSERT_TRUE(WriteFileAtomically(Path(name), "old and longer than the new text\n"));
    ASSERT_TRUE(WriteFileAtomically(Path(name), Awkward));
    EXPECT_EQ(Bytes(name), Awkward);
    std::string text = "left over";
    ASSERT_TRUE(ReadWholeFile(Path(name), text, Awkward.size()));
    EXPECT_EQ(text, Awkward);
    EXPECT_EQ(Names(), std::set<std::string>{name});
    EXPECT_TRUE(IsRegularFile(Path(name)));
}

TEST_F(FilesTest, AWriteThatCannotReplaceLeavesNoStrayFile) {
    fs::create_directories(FromUtf8(Path("in-the-way/kept")));
    EXPECT_FALSE(WriteFileAtomically(Path("in-the-way"), "text"));
    EXPECT_FALSE(WriteFileAtomically(Path("missing/x.sav"), "text"));
    EXPECT_EQ(Names(), std::set<std::string>{"in-the-way"});
    EXPECT_TRUE(fs::is_directory(FromUtf8(Path("in-the-way/kept"))));
}

TEST_F(FilesTest, ReadsOnlyAWholePlainFileWithinTheLimit) {
    ASSERT_TRUE(WriteFileAtomically(Path("ten"), "0123456789"));
    fs::create_directory(FromUtf8(Path("folder")));
    const struct {
        const char* name;
        std::size_t limit;
        bool read;
    } cases[] = {
        {"ten", 10, true},
        {"ten", 9, false},
        {"folder", 100, false},
        {"missing", 100, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " within " + std::to_string(c.limit));
        std::string text;
        EXPECT_EQ(ReadWholeFile(Path(c.name), text, c.limit), c.read);
    }
    EXPECT_FALSE(IsRegularFile(Path("folder")));
    EXPECT_FALSE(IsRegularFile(Path("missing")));
}

// A second name for a refused table never replaces an earlier copy, and the
// file keeps its own name until something replaces it.
TEST_F(FilesTest, KeepsAFileUnderAFurtherNameWithoutReplacingAnything) {
    ASSERT_TRUE(WriteFileAtomically(Path("Leaders.tbl"), "refused"));
    ASSERT_TRUE(WriteFileAtomically(Path("Leaders.tbl.bad"), "older"));
    EXPECT_EQ(KeepUnderName(Path("Leaders.tbl"), Path("Leaders.tbl.bad")), TKeepResult::Taken);
    EXPECT_EQ(Bytes("Leaders.tbl.bad"), "older");
    EXPECT_EQ(KeepUnderName(Path("Leaders.tbl"), Path("Leaders.tbl.bad.1")), TKeepResult::Kept);
    EXPECT_EQ(KeepUnderName(Path("Leaders.tbl"), Path("Leaders.tbl.bad.1")), TKeepResult::Kept);
    EXPECT_EQ(Bytes("Leaders.tbl.bad.1"), "refused");
    EXPECT_EQ(KeepUnderName(Path("missing"), Path("missing.bad")), TKeepResult::Missing);

    ASSERT_TRUE(WriteFileAtomically(Path("Leaders.tbl"), "new"));
    EXPECT_EQ(Bytes("Leaders.tbl.bad.1"), "refused");
    EXPECT_EQ(Names(), (std::set<std::string>{"Leaders.tbl", "Leaders.tbl.bad", "Leaders.tbl.bad.1"}));
    EXPECT_EQ(ResolveLinks(Path("Leaders.tbl")), Path("Leaders.tbl"));
}

}  // namespace
