// The board in pixels: the sprite sheet's layout, where the cells, the next
// colours and the score stand on the board image, and which frames of the
// sheet each animation shows. The drawing, the click test and the artwork
// generator all take them from here, so the pictures and the program cannot
// drift apart. Plain constants, no Qt: every part of the game may include it.
#pragma once

// The board has 9 x 9 cells; the sheet one row of frames per ball colour.
constexpr int BoardSize = 9;
constexpr int ColorCount = 7;

// The sprite sheet: square frames, FrameCount of them in each colour row.
constexpr int FrameSize = 40;
constexpr int FrameCount = 22;
constexpr int SheetWidth = FrameSize * FrameCount;   // 880
constexpr int SheetHeight = FrameSize * ColorCount;  // 280
// A frame reaches a cell without its leftmost column, so a cell is one pixel
// narrower than a frame.
constexpr int CellWidth = FrameSize - 1;  // 39
constexpr int CellHeight = FrameSize;     // 40
// The sheet's top-left EmptyCorner x EmptyCorner pixels (inside frame 0 of
// colour 0) hold the empty-cell colour that an erase stretches over a cell.
constexpr int EmptyCorner = 6;

// The board image: cell (x, y) has its top-left corner at
// (BoardLeft + CellPitch * x, BoardTop + CellPitch * y), across and down.
constexpr int BoardLeft = 6;
constexpr int BoardTop = 56;
constexpr int CellPitch = 45;
// The background must reach past the last cell (405 x 456).
constexpr int BoardMinWidth = BoardLeft + CellPitch * (BoardSize - 1) + CellWidth;
constexpr int BoardMinHeight = BoardTop + CellPitch * (BoardSize - 1) + CellHeight;
// Next colour i = 0..2: frame 0 whole, FrameSize square, on the cells' pitch
// in the header above the board.
constexpr int PreviewLeft = 140;
constexpr int PreviewTop = 4;
// The score: a number in a box of NumberWidth x NumberHeight, filled first.
constexpr int ScoreLeft = 280;
constexpr int ScoreTop = 10;
constexpr int NumberWidth = 50;
constexpr int NumberHeight = 35;

// Frame bands. All animations step one counter, so where each band lies is
// what lets one animation take the counter over from another.
// Frame 0 rests first: it is also the next-colour preview, copied whole.
constexpr int RestFrame = 0;
// The bounce follows rest, so the step that passes its last frame wraps back
// to rest and the cycle 1..6, 0 needs one comparison.
constexpr int BounceFirst = 1;
constexpr int BounceLast = 6;
// The vanish lies above the bounce and counts up: the tick that finds the
// counter past VanishLast destroys the balls.
constexpr int VanishFirst = 7;
constexpr int VanishLast = 16;
// The grow-in is on top and counts down from GrowLast, the smallest dot, so
// a counter below GrowFirst means its own course is over or another
// animation (a selection, a scan) has taken it over: it ends at rest.
constexpr int GrowFirst = 17;
constexpr int GrowLast = 21;

static_assert(BounceFirst == RestFrame + 1 && VanishFirst == BounceLast + 1 && GrowFirst == VanishLast + 1 &&
                  GrowLast == FrameCount - 1,
              "the bands fill the sheet's frames in order");
