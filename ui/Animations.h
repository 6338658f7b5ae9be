// Bounce, vanish and grow-in: the tick logic of the animation timers. Plain
// functions over the game state, driven by real or virtual timers alike.
#pragma once

class TBall;

void BounceStep(TBall* ball);
void QueueAppear(TBall* ball);
// Stops the bounce and paints the selected ball at rest.
void EndBounce();
void jumpTimerTimer();
void disappearTimerTimer();
void appearTimerTimer();
void initAppearTimer();
