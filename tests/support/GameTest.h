// The fixture of the engine and storage tests: a fresh game state, the fake
// screen with its virtual clock, and a temporary working directory.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/FakeScreen.h"

class GameTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // An empty board (all cells free) of the given variant, no timers.
    void EmptyBoard(int32_t type = gtLines);
    // Puts a ball on a free cell at the end of the list; returns its Index.
    int32_t Put(int32_t x, int32_t y, int32_t color);
    // Puts balls from a 9-line picture: '.' free, '0'..'6' a ball of that colour.
    void PutPicture(const char* const (&rows)[9]);
    // A mouse-down on the middle of a cell.
    void Click(int32_t x, int32_t y);
    void Run(int64_t ms) { Screen.Clock.Advance(ms); }
    bool RunUntilIdle() { return Screen.Clock.RunUntilIdle(); }

    // The free cells reachable from a cell by steps up, down, left and right.
    static std::vector<int32_t> ReachableFrom(int32_t cell);

    // The invariants between events, as a description of the first breach.
    static std::string Breach();

    TFakeScreen Screen;
    std::filesystem::path WorkDir;

private:
    std::filesystem::path oldDir_;
};

#define EXPECT_SOUND() EXPECT_EQ(GameTest::Breach(), "")
