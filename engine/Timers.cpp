#include "engine/Timers.h"

#include "engine/PathSearch.h"
#include "engine/Screen.h"
#include "engine/Spawn.h"
#include "storage/SaveGame.h"
#include "ui/Animations.h"

namespace {

bool Running[TimerCount];

}  // namespace

const char* TimerName(TimerId id) {
    static const char* const names[TimerCount] = {"jumpTimer", "disappearTimer", "appearTimer",
                                                  "initAppear", "moveTimer", "AddBalls"};
    return names[static_cast<int>(id)];
}

void SetTimer(TimerId id, bool on) {
    bool& running = Running[static_cast<int>(id)];
    if (running == on) return;
    running = on;
    Screen().TimerSwitched(id, on);
}

bool TimerOn(TimerId id) { return Running[static_cast<int>(id)]; }

void RunTimerTick(TimerId id) {
    // A snapshot that could not be written (and how a save went) is told
    // between two events, and before the tick: it may end the game, and
    // that box comes after.
    CheckFileWrites();
    // A tick that was already queued when its timer went off is stale.
    if (!TimerOn(id)) return;
    switch (id) {
        case TimerId::jumpTimer: jumpTimerTimer(); break;
        case TimerId::disappearTimer: disappearTimerTimer(); break;
        case TimerId::appearTimer: appearTimerTimer(); break;
        case TimerId::initAppear: initAppearTimer(); break;
        case TimerId::moveTimer: moveTimerTimer(); break;
        case TimerId::AddBalls: AddBallsTimer(); break;
    }
}

void ResetTimers() {
    for (bool& running : Running) running = false;
}
