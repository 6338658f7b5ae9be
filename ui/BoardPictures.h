// The board's two pictures: BKG.bmp and Balls.bmp from the working folder,
// their double-size twins, and the game's own pair built in. A file is taken
// only if it is a whole Windows bitmap at least as large as the board's
// layout (engine/BoardGeometry.h) needs.
#pragma once

#include <QImage>

struct TBoardPictures {
    QImage Background;
    QImage Balls;
};

// BKG.bmp, then Balls.bmp, by their bare names in the working folder; false
// when either cannot be used (a failure on the background skips the sheet).
bool ReadBoardPictures(TBoardPictures& pictures);
// BKG@2x.bmp and Balls@2x.bmp, each at least twice the layout's size.
bool ReadDoublePictures(TBoardPictures& pictures);
// The game's own pair, which belong together: the background's cells share
// the colour of the sheet's corner.
TBoardPictures BuiltInPictures();
