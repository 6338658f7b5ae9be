/*
 * Holds a game's program-wide state: Balls owns one TBall per occupied cell, packed into slots
 * 0..BallCount-1, and FreeCells and FreeCount mirror which cells those balls fill. Creating a ball
 * only counts it. Destroying one erases it, frees its cell, shifts the later slots down and
 * renumbers every slot index held outside the list, so selection, spawn queue and removal list
 * keep naming the same balls. NewGame places three random balls and starts the grow-in timer.
 * AbortTurn stops every timer and drops the turn's queues, and ResetGameState returns every
 * variable to its start value.
 */
#include "engine/GameState.h"

#include <random>

#include "engine/Screen.h"
#include "engine/Timers.h"
#include "ui/Animations.h"

uint8_t FreeCells[CellCount];
int32_t FreeCount = CellCount;
// Owning pointers; slots at or above BallCount hold null once a ball has left them.
TBall* Balls[BallSlots];
int32_t BallCount = 0;
int32_t GameType = gtLines;
int32_t Score = 0;
int32_t NextColors[3];
int32_t SelectedBall = -1;
int32_t AnimFrame = 0;
int32_t AppearQueue[AppearSlots];
int32_t AppearCount = 0;
int32_t RemovalList[CellCount];
int32_t RemovalCount = 0;
int32_t LineLength = 5;
int32_t RegionTotal = 0;
int32_t WaveGrid[CellCount];
int32_t MoveX = 0;
int32_t MoveY = 0;
int32_t MoveStepsLeft = 0;

namespace {

// One default-seeded generator for the whole program, so every run draws the same sequence unless
// SeedRandom reseeds it.
std::mt19937& Generator() {
    static std::mt19937 generator;
    return generator;
}

// After the ball of slot removed left the list, every slot above it moved
// down by one. Keep the Indexes held outside the list on the same balls, and
// drop those that named the destroyed one, so no tick or scan can reach a
// destroyed ball or the ball that took its slot.
void ForgetRemovedSlot(int32_t removed) {
    // Removing slot 2 turns an index of 2 into -1 and 5 into 4, and leaves 1 as it is.
    auto renumber = [removed](int32_t& index) {
        if (index == removed) index = -1;
        else if (index > removed) --index;
    };
    // The bounce is stopped before renumbering, while SelectedBall still names the doomed slot;
    // afterwards it would read -1 or a neighbour's slot.
    if (SelectedBall == removed) SetTimer(TimerId::jumpTimer, false);
    renumber(SelectedBall);

    // Compacts the queue in place, keeping the order of the survivors.
    int32_t kept = 0;
    for (int32_t i = 0; i < AppearCount; ++i) {
        renumber(AppearQueue[i]);
        if (AppearQueue[i] != -1) AppearQueue[kept++] = AppearQueue[i];
    }
    AppearCount = kept;

    // The count stays: it is the scan's verdict on whether a figure formed.
    for (int32_t i = 0; i < RemovalCount; ++i) renumber(RemovalList[i]);
}

}  // namespace

TBall::TBall(int32_t x, int32_t y, int32_t index, int32_t color)
    : Index(index), Disappearing(false), Color(color), X(x), Y(y) {
    ++BallCount;
}

TBall::~TBall() {
    // Index is still the old slot when ForgetRemovedSlot runs at the end, and BallCount has
    // already dropped, so the renumbering sees the final list.
    EraseBall();
    FreeCells[X + BoardSize * Y] = 1;
    for (int32_t i = Index; i < BallCount - 1; ++i) {
        Balls[i] = Balls[i + 1];
        Balls[i]->Index = i;
    }
    Balls[BallCount - 1] = nullptr;
    --BallCount;
    ++FreeCount;
    ForgetRemovedSlot(Index);
}

void TBall::DrawBall(int32_t frame) const { Screen().DrawBall(X, Y, Color, frame); }

void TBall::EraseBall() const { Screen().EraseBall(X, Y); }

TBall* BallAt(int32_t index) {
    // Also turns FindBallAt's -1 into null, so callers can chain the two.
    return index >= 0 && index < BallCount ? Balls[index] : nullptr;
}

int32_t FindBallAt(int32_t x, int32_t y) {
    if (x < 0 || x >= BoardSize || y < 0 || y >= BoardSize) return -1;
    // A free cell needs no search through the slots.
    if (FreeCells[x + BoardSize * y] == 1) return -1;
    for (int32_t i = 0; i < BallCount; ++i)
        if (Balls[i]->X == x && Balls[i]->Y == y) return Balls[i]->Index;
    return -1;
}

namespace {

// The cell index of free cell number n in row-major order, or -1.
int32_t NthFreeCell(int32_t n) {
    int32_t seen = 0;
    // Counts free cells from 0. With only cells 0 and 2 free, n = 1 returns 2, and n = 2 returns
    // -1.
    for (int32_t cell = 0; cell < CellCount; ++cell)
        if (FreeCells[cell] == 1 && seen++ == n) return cell;
    return -1;
}

}  // namespace

int32_t NthFreeCellX(int32_t n) {
    const int32_t cell = NthFreeCell(n);
    return cell < 0 ? -1 : cell % BoardSize;
}

int32_t NthFreeCellY(int32_t n) {
    const int32_t cell = NthFreeCell(n);
    return cell < 0 ? -1 : cell / BoardSize;
}

int32_t RandomBelow(int32_t n) {
    if (n == 0) return 0;
    // The mask keeps the value non-negative, so the result lies in 0..n-1; n of 0 yields 0 instead
    // of a division by zero.
    const int32_t value = static_cast<int32_t>(Generator()() & 0x7fffffffu);
    return value % n;
}

void SeedRandom(uint32_t seed) { Generator().seed(seed); }

void ClearBalls() {
    // Timers stop first, so no tick touches a ball being deleted; deleting from the last slot
    // means no slots shift.
    AbortTurn();
    while (BallCount > 0) delete Balls[BallCount - 1];
}

void SetGameType(int32_t t) { GameType = t; }

void DrawScore() { Screen().DrawNumber(ScoreLeft, ScoreTop, Score); }

void DrawNextColors() { Screen().DrawNextColors(NextColors); }

namespace {

// A type without a name leaves status panel 0 as it was.
const char* VariantName(int32_t type) {
    switch (type) {
        case gtLines: return "Линии";
        case gtSquares: return "Квадраты";
        case gtCrosses: return "Кресты";
        case gtRegions: return "Области";
        default: return nullptr;
    }
}

}  // namespace

void NewGame() {
    Screen().ResetBoardImage();
    Score = 0;
    Screen().SetBackEnabled(false);
    for (uint8_t& cell : FreeCells) cell = 1;
    for (int32_t& color : NextColors) color = 0;
    FreeCount = CellCount;
    AppearCount = 0;
    // Each draw picks among the cells still free: the previous ball's cell is marked taken and
    // FreeCount lowered, so the three balls get distinct cells in slots 0..2.
    for (int32_t i = 0; i < 3; ++i) {
        const int32_t n = RandomBelow(FreeCount);
        const int32_t color = RandomBelow(ColorCount);
        TBall* ball = new TBall(NthFreeCellX(n), NthFreeCellY(n), i, color);
        Balls[i] = ball;
        FreeCells[ball->X + BoardSize * ball->Y] = 0;
        NextColors[i] = RandomBelow(ColorCount);
        --FreeCount;
    }
    DrawNextColors();
    DrawScore();
    if (const char* name = VariantName(GameType)) Screen().SetStatus(0, name);
    SetTimer(TimerId::initAppear, true);
}

void AbortTurn() {
    for (int id = 0; id < TimerCount; ++id) SetTimer(static_cast<TimerId>(id), false);
    // A vanish that was under way leaves no ball marked as disappearing.
    for (int32_t i = 0; i < BallCount; ++i) Balls[i]->Disappearing = false;
    SelectedBall = -1;
    AppearCount = 0;
    RemovalCount = 0;
    MoveStepsLeft = 0;
}

bool TurnSettled() {
    // The selection bounce (jumpTimer) is not counted: a selected ball still leaves the turn
    // settled.
    return !TimerOn(TimerId::moveTimer) && !TimerOn(TimerId::appearTimer) &&
           !TimerOn(TimerId::initAppear) && !TimerOn(TimerId::disappearTimer) &&
           !TimerOn(TimerId::AddBalls);
}

void ResetGameState() {
    ResetTimers();
    while (BallCount > 0) delete Balls[BallCount - 1];
    for (uint8_t& cell : FreeCells) cell = 0;
    FreeCount = CellCount;
    for (TBall*& slot : Balls) slot = nullptr;
    BallCount = 0;
    GameType = gtLines;
    Score = 0;
    for (int32_t& color : NextColors) color = 0;
    SelectedBall = -1;
    AnimFrame = 0;
    for (int32_t& entry : AppearQueue) entry = 0;
    AppearCount = 0;
    for (int32_t& entry : RemovalList) entry = 0;
    RemovalCount = 0;
    LineLength = 5;
    RegionTotal = 0;
    for (int32_t& entry : WaveGrid) entry = 0;
    MoveX = 0;
    MoveY = 0;
    MoveStepsLeft = 0;
}
