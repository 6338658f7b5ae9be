#include "ui/Animations.h"

#include "engine/GameState.h"
#include "engine/Scan.h"
#include "engine/Timers.h"

void TBall::SelectBall() {
    if (TBall* selected = BallAt(SelectedBall)) selected->DrawBall(RestFrame);
    SelectedBall = Index;
    AnimFrame = RestFrame;
    SetTimer(TimerId::jumpTimer, true);
}

void BounceStep(TBall* ball) {
    if (++AnimFrame > BounceLast) AnimFrame = RestFrame;
    ball->EraseBall();
    ball->DrawBall(AnimFrame);
}

void EndBounce() {
    SetTimer(TimerId::jumpTimer, false);
    if (TBall* selected = BallAt(SelectedBall)) selected->DrawBall(RestFrame);
    SelectedBall = -1;
}

void TBall::StartDisappear() {
    // The bounce steps the same frame counter and would keep the vanish from
    // ever reaching its end, so a vanish rests the selected ball first.
    EndBounce();
    Disappearing = true;
    SetTimer(TimerId::disappearTimer, true);
}

void jumpTimerTimer() {
    if (TBall* ball = BallAt(SelectedBall)) BounceStep(ball);
    else SetTimer(TimerId::jumpTimer, false);
}

void disappearTimerTimer() {
    for (int32_t i = BallCount - 1; i >= 0; --i) {
        TBall* ball = Balls[i];
        if (!ball->Disappearing) continue;
        if (AnimFrame <= VanishLast) {
            ball->DrawBall(AnimFrame);
        } else {
            ball->Disappearing = false;
            ball->EraseBall();
            delete ball;
        }
    }
    ++AnimFrame;
    // The tick after the last frame destroyed the balls.
    if (AnimFrame > VanishLast + 1) SetTimer(TimerId::disappearTimer, false);
}

void QueueAppear(TBall* ball) {
    // Every grow-in empties the queue before it queues three balls; a queue
    // that is full anyway keeps its slots rather than overflow.
    if (AppearCount < AppearSlots) AppearQueue[AppearCount++] = ball->Index;
    AnimFrame = GrowLast;
    SetTimer(TimerId::appearTimer, true);
}

void initAppearTimer() {
    AnimFrame = GrowLast;
    for (int32_t i = 0; i < 3; ++i)
        if (TBall* ball = BallAt(i)) QueueAppear(ball);
    SetTimer(TimerId::initAppear, false);
}

void appearTimerTimer() {
    if (AnimFrame < GrowFirst) {
        AnimFrame = RestFrame;
        SetTimer(TimerId::appearTimer, false);
    }
    for (int32_t i = 0; i < AppearCount; ++i) {
        if (TBall* ball = BallAt(AppearQueue[i])) {
            ball->EraseBall();
            ball->DrawBall(AnimFrame);
        }
    }
    --AnimFrame;
    if (!TimerOn(TimerId::appearTimer)) CheckCells();
}
