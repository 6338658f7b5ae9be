// A virtual clock for the six game timers: advancing it fires every due tick
// in time order, so whole games run deterministically without sleeping.
#pragma once

#include <cstdint>
#include <functional>
#include <random>

#include "engine/Timers.h"

class TVirtualClock {
public:
    int64_t Now() const { return now_; }

    // To be called for every switch the port reports.
    void TimerSwitched(TimerId id, bool on);

    // Fires every tick due up to Now() + ms. Reentrant: a modal box opened in
    // a tick may advance the clock further, as a nested event loop would.
    void Advance(int64_t ms);

    // Advances until every timer is off but the bounce of a selected ball,
    // which only a click ends; false when limitMs passed first.
    bool RunUntilIdle(int64_t limitMs = 3'600'000);

    // When the next tick falls due; false when every timer is off.
    bool EarliestDue(int64_t& due) const;

    // Timers due at the same moment fire in TimerId order, or in an order
    // drawn from this seed.
    void ShuffleTies(uint32_t seed);

    void Reset();

    // Called after every tick, for checks between events.
    std::function<void(TimerId)> AfterTick;

private:
    int64_t now_ = 0;
    int64_t due_[TimerCount] = {};
    bool shuffle_ = false;
    std::mt19937 ties_;
};
