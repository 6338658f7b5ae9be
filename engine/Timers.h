// The six timers that pace the game: which are on, and the tick handler each
// runs. A timer's switch is reported to the screen port, which runs a real
// clock for it (the window) or a virtual one (the tests, the replay driver).
#pragma once

enum class TimerId : int { jumpTimer, disappearTimer, appearTimer, initAppear, moveTimer, AddBalls };
constexpr int TimerCount = 6;

// Interval of each timer in milliseconds, in TimerId order.
constexpr int TimerIntervals[TimerCount] = {100, 50, 40, 80, 50, 500};

constexpr int TimerInterval(TimerId id) { return TimerIntervals[static_cast<int>(id)]; }
const char* TimerName(TimerId id);

void SetTimer(TimerId id, bool on);
bool TimerOn(TimerId id);
// Runs the tick handler of a timer.
void RunTimerTick(TimerId id);
// Switches every timer off without telling the port (state reset only).
void ResetTimers();
