#include "ui/BoardInput.h"

#include "engine/GameState.h"
#include "engine/PathSearch.h"
#include "engine/Screen.h"
#include "engine/Timers.h"

bool CellAtPixel(int x, int y, int32_t& column, int32_t& row) {
    if (x < BoardLeft || y < BoardTop) return false;
    column = (x - BoardLeft) / CellPitch;
    row = (y - BoardTop) / CellPitch;
    return column < BoardSize && row < BoardSize;
}

void BoardMouseDown(int x, int y) {
    // A click the board ignores changes nothing, not even the scan's list: a
    // spawn still pending after a figure must not mistake it for no figure.
    int32_t column = 0;
    int32_t row = 0;
    if (TimerOn(TimerId::disappearTimer) || !CellAtPixel(x, y, column, row)) return;

    TBall* target = BallAt(FindBallAt(column, row));
    TBall* selected = BallAt(SelectedBall);
    if (target == nullptr) {
        // A move starts only once the last turn has settled, so every move
        // ends with exactly one scan and spawn of its own; until then the
        // click is refused and the ball keeps bouncing.
        if (selected == nullptr || !TurnSettled()) return;
    }

    RemovalCount = 0;
    if (selected) selected->DrawBall(RestFrame);
    if (target) {
        target->SelectBall();
        return;
    }
    Screen().SetStatus(1, "");
    SetTimer(TimerId::jumpTimer, false);
    selected->DrawBall(RestFrame);
    TryMove(selected->X, selected->Y, column, row);
}
