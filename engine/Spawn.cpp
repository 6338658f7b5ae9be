/*
 * Ends a turn: the game is lost when three or fewer cells are free; otherwise three balls are
 * added, but only if the turn removed none, and the removal list is then cleared.
 */
#include "engine/Spawn.h"

#include "engine/GameState.h"
#include "engine/Screen.h"
#include "engine/Timers.h"
#include "storage/Leaders.h"
#include "ui/Animations.h"

void SpawnBalls() {
    SetTimer(TimerId::AddBalls, false);
    const int32_t base = BallCount;
    if (FreeCount <= 3) {
        Screen().MessageBox("End Game", "Tollyra");
        Screen().SetStatus(1, "You lost the game");
        RecordResult();
        return;
    }
    if (RemovalCount == 0) {
        AppearCount = 0;
        AnimFrame = GrowLast;
        for (int32_t i = 0; i < 3; ++i) {
            const int32_t n = RandomBelow(FreeCount);
            TBall* ball = new TBall(NthFreeCellX(n), NthFreeCellY(n), base + i, NextColors[i]);
            Balls[base + i] = ball;
            NextColors[i] = RandomBelow(ColorCount);
            QueueAppear(ball);
            // Each placed ball leaves the free count and the free map before the next draw, so the
            // range of the next draw shrinks with it.
            --FreeCount;
            FreeCells[ball->X + BoardSize * ball->Y] = 0;
        }
    }
    DrawNextColors();
    for (int32_t i = 0; i < RemovalCount; ++i) RemovalList[i] = -1;
    RemovalCount = 0;
}

void AddBallsTimer() { SpawnBalls(); }

void QuickStart() {
    ClearBalls();
    NewGame();
}
