// A whole game played through clicks and the virtual clock until it is lost,
// ending with the leader table on disk.
#include <algorithm>
#include <random>
#include <string>

#include "engine/GameState.h"
#include "tests/storage/StorageTest.h"

namespace {

class WholeGameLeadersTest : public StorageTest {
protected:
    // Whether the ball, standing on cell, would complete a 2 x 2 block of its
    // colour with three other balls.
    static bool CompletesSquare(int32_t ball, int32_t cell) {
        const int32_t x = cell % BoardSize;
        const int32_t y = cell / BoardSize;
        for (int32_t left = x - 1; left <= x; ++left) {
            for (int32_t top = y - 1; top <= y; ++top) {
                int32_t partners = 0;
                for (int32_t cx = left; cx <= left + 1; ++cx)
                    for (int32_t cy = top; cy <= top + 1; ++cy) {
                        const int32_t other = FindBallAt(cx, cy);
                        if (other >= 0 && other != ball && Balls[other]->Color == Balls[ball]->Color) ++partners;
                    }
                if (partners == 3) return true;
            }
        }
        return false;
    }

    // A square when one is to be had, otherwise any legal move.
    bool PlayOneMove(std::mt19937& choices) {
        const auto moves = LegalMoves();
        if (moves.empty()) return false;
        const auto scoring = std::find_if(moves.begin(), moves.end(),
                                          [](const auto& move) { return CompletesSquare(move.first, move.second); });
        const auto [ball, cell] = scoring != moves.end() ? *scoring : moves[choices() % moves.size()];
        Move(ball, cell);
        return true;
    }
};

TEST_F(WholeGameLeadersTest, ALostGameLeavesItsEntryInTheFile) {
    SetGameType(gtSquares);
    NewGame();
    Screen.PromptAnswers = {"Player One"};
    std::mt19937 choices(2024);
    int moves = 0;
    while (Screen.Prompts.empty() && Screen.Boxes.empty()) {
        ASSERT_LT(moves++, 500) << "the game does not end";
        ASSERT_TRUE(RunUntilIdle());
        ASSERT_TRUE(PlayOneMove(choices));
        ASSERT_TRUE(RunUntilIdle());
        EXPECT_SOUND();
    }
    ASSERT_EQ(Screen.Boxes, std::vector<std::string>{"End Game|Tollyra"});
    ASSERT_EQ(Screen.Prompts.size(), 1u) << "the game scored nothing";

    // The score shown when the game ended is the one on record.
    const auto prompt = std::find(Screen.Log.begin(), Screen.Log.end(),
                                  "prompt Зал славы|Введите Ваше имя|Captain Nemo");
    ASSERT_NE(prompt, Screen.Log.end());
    const auto shown = std::find_if(std::make_reverse_iterator(prompt), Screen.Log.rend(),
                                    [](const std::string& line) { return line.rfind("number 280 10 ", 0) == 0; });
    ASSERT_NE(shown, Screen.Log.rend());
    const std::string score = shown->substr(14);
    EXPECT_NE(score, "0");

    const std::string empty = "#\n0\n#\n0\n#\n0\n#\n0\n#\n0\n";
    EXPECT_EQ(ReadText("Leaders.tbl"), "TollyraLeaders\n0\n" + empty + "1\nPlayer One#\n" + score +
                                           "\n#\n0\n#\n0\n#\n0\n#\n0\n2\n" + empty + "3\n" + empty);
    EXPECT_EQ(Screen.LeadersShown, 1);
    EXPECT_EQ(Screen.Status[1], "You lost the game");

    // A new game of the same variant is under way, and a restart reads the
    // entry back without its blank.
    EXPECT_EQ(GameType, gtSquares);
    EXPECT_EQ(BallCount, 3);
    ResetLeaders();
    LoadLeaders();
    EXPECT_EQ(LeaderName[gtSquares][0], "PlayerOne");
    EXPECT_EQ(std::to_string(LeaderScore[gtSquares][0]), score);
}

}  // namespace
