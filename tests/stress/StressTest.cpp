// Seeded random players that click anywhere at any moment, choose menu
// commands in the middle of turns and hold modal boxes open while the timers
// tick, with timers that fall due together firing in a random order. The
// state is checked after every event.
//
// TOLLYRA_STRESS_GAMES sets how many games each seed plays (default 250),
// TOLLYRA_STRESS_SEEDS how many seeds run (default 12) and
// TOLLYRA_STRESS_FIRST_SEED the first of them (default 1).
#include <cstdlib>
#include <random>
#include <string>

#include "engine/GameState.h"
#include "engine/Screen.h"
#include "engine/Spawn.h"
#include "storage/Leaders.h"
#include "storage/SaveGame.h"
#include "tests/support/GameTest.h"
#include "ui/BoardInput.h"

namespace {

int EnvCount(const char* name, int fallback) {
    const char* text = std::getenv(name);
    const int value = text ? std::atoi(text) : 0;
    return value > 0 ? value : fallback;
}

class StressTest : public GameTest {
protected:
    std::mt19937 random_;

    int Below(int n) { return static_cast<int>(random_() % static_cast<unsigned>(n)); }

    // A click on any pixel of the board image or a little beyond it.
    void RandomClick() { BoardMouseDown(Below(430) - 5, Below(480) - 5); }

    // A click on a ball, then on a cell, as a player aiming at a move would.
    void AimedMove() {
        if (BallCount == 0) return;
        const TBall* ball = Balls[Below(BallCount)];
        Click(ball->X, ball->Y);
        Click(Below(9), Below(9));
    }

    enum class TOutcome { Kept, Loaded, NewGame };

    // Runs one menu command and says what became of the board.
    TOutcome RandomCommand() {
        auto loaded = [](bool ok) { return ok ? TOutcome::Loaded : TOutcome::Kept; };
        switch (Below(7)) {
            case 0:
                SetGameType(Below(4));
                ClearBalls();
                NewGame();
                return TOutcome::NewGame;
            case 1: QuickStart(); return TOutcome::NewGame;
            case 2: SaveGame(false); return TOutcome::Kept;
            case 3: return loaded(LoadGame(false));
            case 4: return loaded(LoadGame(true));
            case 5: Screen.ShowLeadersWindow(); return TOutcome::Kept;
            default: {
                // A file of the player's gone bad between two commands.
                const char* junk[] = {"", "TollyraSave 9", "TollyraSave 0 0 2 0 0 0 1 1 1 1 1 2", "garbage"};
                std::FILE* file = std::fopen(SaveFileName(Below(2) == 0), "w");
                if (file) {
                    std::fputs(junk[Below(4)], file);
                    std::fclose(file);
                }
                return TOutcome::Kept;
            }
        }
    }
};

TEST_F(StressTest, NoOrderOfClicksCommandsAndTicksBreaksTheGame) {
    const int gamesPerSeed = EnvCount("TOLLYRA_STRESS_GAMES", 250);
    const int seeds = EnvCount("TOLLYRA_STRESS_SEEDS", 12);
    const int firstSeed = EnvCount("TOLLYRA_STRESS_FIRST_SEED", 1);
    long long games = 0;
    long long gameEnds = 0;
    long long events = 0;
    for (int seed = firstSeed; seed < firstSeed + seeds; ++seed) {
        ResetGameState();
        ResetLeaders();
        Screen = TFakeScreen{};
        Screen.Recording = false;
        Screen.Clock.ShuffleTies(static_cast<uint32_t>(seed));
        random_.seed(static_cast<uint32_t>(seed));
        SeedRandom(static_cast<uint32_t>(seed) * 7919u);
        SetGameType(seed % 4);
        NewGame();
        Screen.Clock.AfterTick = [&events](TimerId) {
            ++events;
            ASSERT_EQ(Breach(), "");
        };

        int draws = Screen.NextColorDraws;
        int snapshots = Screen.Snapshots;
        size_t endBoxes = 0;
        int gamesOfSeed = 0;
        while (gamesOfSeed < gamesPerSeed) {
            Screen.BoxHoldMs = Below(4) == 0 ? Below(1500) : 0;
            const char* answers[] = {"Player", "", "#hash#", nullptr};
            if (Screen.PromptAnswers.empty()) {
                const char* answer = answers[Below(4)];
                Screen.PromptAnswers.push_back(answer ? std::optional<std::string>(answer) : std::nullopt);
            }
            TOutcome outcome = TOutcome::Kept;
            // Commands are rare enough that many games run to their end.
            const int kind = Below(1000);
            if (kind < 600) AimedMove();
            else if (kind < 995) RandomClick();
            else outcome = RandomCommand();
            ++events;
            ASSERT_EQ(Breach(), "") << "seed " << seed;

            if (outcome == TOutcome::NewGame) ++gamesOfSeed;
            if (outcome != TOutcome::Kept) {
                draws = Screen.NextColorDraws;
                snapshots = Screen.Snapshots;
            }
            Screen.Clock.Advance(Below(3) == 0 ? Below(800) : Below(60));

            if (Below(10) == 0) {
                // Let the turn settle: every timer but a bounce must stop by
                // itself, and each accepted move must have had its spawn step.
                ASSERT_TRUE(Screen.Clock.RunUntilIdle(120'000)) << "a timer that never stops, seed " << seed;
                ASSERT_EQ(Screen.NextColorDraws - draws, Screen.Snapshots - snapshots) << "seed " << seed;
                if (BallCount > 0) {
                    const TBall* ball = Balls[Below(BallCount)];
                    Click(ball->X, ball->Y);
                    ASSERT_EQ(SelectedBall, ball->Index) << "the board takes no clicks, seed " << seed;
                }
            }
            for (; endBoxes < Screen.Boxes.size(); ++endBoxes)
                if (Screen.Boxes[endBoxes] == "End Game|Tollyra") {
                    ++gamesOfSeed;
                    ++gameEnds;
                }
            if (::testing::Test::HasFatalFailure()) return;
        }
        games += gamesOfSeed;
        Screen.Clock.AfterTick = nullptr;
    }
    RecordProperty("games", std::to_string(games));
    RecordProperty("events", std::to_string(events));
    std::printf("stress: %lld games (%lld played to their end), %lld events\n", games, gameEnds, events);
}

}  // namespace
