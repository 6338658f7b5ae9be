// The fixture of the lock file's tests: a folder of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/FileLock.h"
#include "tests/support/TempFolder.h"

class FileLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = MakeTempFolder("tollyra-lock-");
        ASSERT_FALSE(folder_.empty());
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    std::string Path(const char* name) const { return (folder_ / name).string(); }

    std::filesystem::path folder_;
};
