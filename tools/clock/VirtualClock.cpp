/*
 * Keeps a simulated time in milliseconds and one due time per timer, and fires ticks through
 * RunTimerTick in due order. TimerSwitched starts a timer's period from the current time. Advance
 * repeatedly fires the earliest due tick up to a target, and RunUntilIdle calls Advance until
 * TurnSettled.
 */
#include "tools/clock/VirtualClock.h"

#include <algorithm>

#include "engine/GameState.h"

void TVirtualClock::TimerSwitched(TimerId id, bool on) {
    if (on) due_[static_cast<int>(id)] = now_ + TimerInterval(id);
}

bool TVirtualClock::EarliestDue(int64_t& due) const {
    bool found = false;
    for (int i = 0; i < TimerCount; ++i) {
        // The strict comparison keeps the lowest index among timers due at the same time.
        if (TimerOn(static_cast<TimerId>(i)) && (!found || due_[i] < due)) {
            found = true;
            due = due_[i];
        }
    }
    return found;
}

void TVirtualClock::Advance(int64_t ms) {
    const int64_t target = now_ + ms;
    int64_t due = 0;
    while (EarliestDue(due) && due <= target) {
        TimerId together[TimerCount];
        int count = 0;
        for (int i = 0; i < TimerCount; ++i)
            if (TimerOn(static_cast<TimerId>(i)) && due_[i] == due) together[count++] = static_cast<TimerId>(i);
        const TimerId id = shuffle_ ? together[ties_() % count] : together[0];
        // A nested Advance inside an earlier tick may already have moved the time past this due
        // time; the time never goes back.
        now_ = std::max(now_, due);
        // The next period runs from this due time; a tick that switches the
        // timer off and on again gets a fresh period through TimerSwitched.
        due_[static_cast<int>(id)] = due + TimerInterval(id);
        RunTimerTick(id);
        if (AfterTick) AfterTick(id);
    }
    now_ = std::max(now_, target);
}

bool TVirtualClock::RunUntilIdle(int64_t limitMs) {
    const int64_t limit = now_ + limitMs;
    int64_t due = 0;
    while (!TurnSettled()) {
        // Gives up when no timer is on but the turn is still unsettled, or when the next tick
        // falls past the limit.
        if (!EarliestDue(due) || due > limit) return false;
        Advance(due - now_);
    }
    return true;
}

void TVirtualClock::ShuffleTies(uint32_t seed) {
    shuffle_ = true;
    ties_.seed(seed);
}

void TVirtualClock::Reset() {
    now_ = 0;
    for (int64_t& due : due_) due = 0;
    shuffle_ = false;
}
