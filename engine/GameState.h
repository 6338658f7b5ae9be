// The board: balls, cell occupancy and the program-wide variables of a game,
// with the small operations every rule area uses on them.
#pragma once

#include <cstdint>

#include "engine/BoardGeometry.h"

constexpr int CellCount = BoardSize * BoardSize;
constexpr int BallSlots = 85;
constexpr int AppearSlots = 5;

// Values of GameType.
enum : int32_t { gtLines = 0, gtSquares = 1, gtCrosses = 2, gtRegions = 3 };

// One ball on the board. Creating a ball only raises BallCount; the creator
// puts it into Balls and marks its cell. Destroying it erases its cell, frees
// it, closes the gap in Balls and keeps every Index held outside the list
// (SelectedBall, AppearQueue, RemovalList) naming the same ball.
class TBall {
public:
    int32_t Index;
    bool Disappearing;
    int32_t Color;
    int32_t X;
    int32_t Y;

    TBall(int32_t x, int32_t y, int32_t index, int32_t color);
    ~TBall();
    TBall(const TBall&) = delete;
    TBall& operator=(const TBall&) = delete;

    void DrawBall(int32_t frame) const;
    void EraseBall() const;
    void SelectBall();
    void StartDisappear();
};

extern uint8_t FreeCells[CellCount];  // 1 = free, index X + 9 * Y
extern int32_t FreeCount;
extern TBall* Balls[BallSlots];
extern int32_t BallCount;
extern int32_t GameType;
extern int32_t Score;
extern int32_t NextColors[3];
extern int32_t SelectedBall;
extern int32_t AnimFrame;
extern int32_t AppearQueue[AppearSlots];
extern int32_t AppearCount;
extern int32_t RemovalList[CellCount];
extern int32_t RemovalCount;
extern int32_t LineLength;
extern int32_t RegionTotal;
extern int32_t WaveGrid[CellCount];
extern int32_t MoveX;
extern int32_t MoveY;
extern int32_t MoveStepsLeft;

// The ball in slot index, or null when the slot holds none.
TBall* BallAt(int32_t index);

int32_t FindBallAt(int32_t x, int32_t y);
int32_t NthFreeCellX(int32_t n);
int32_t NthFreeCellY(int32_t n);
int32_t RandomBelow(int32_t n);
void SeedRandom(uint32_t seed);
void ClearBalls();
void SetGameType(int32_t t);
void NewGame();

// Ends every walk, animation, selection and pending spawn, so that nothing
// under way can act on a board that is about to be replaced.
void AbortTurn();

// True when no walk, grow-in, vanish or spawn of the last turn is pending.
bool TurnSettled();

// Puts every program-wide variable back to its start value (tests, tools).
void ResetGameState();

// Part of the board drawing that reads game state: the score box and the
// three next-colour previews.
void DrawScore();
void DrawNextColors();
