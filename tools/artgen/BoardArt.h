#pragma once

#include <QImage>
#include <QString>

namespace artgen {

// The board the game copies at every new game: header with title, next-colour wells and score box, then
// the 9 x 9 cells on a pitch of 45 pixels. Scale 2 renders the same drawing at double the pixels.
QImage MakeBackground(int scale = 1);

// The small picture of the About box: a corner of the board with a few balls.
QImage MakeIcon();

// Empty when every font the pictures need is present; otherwise what is missing. A stand-in font would
// give other pixels than the committed pictures.
QString MissingFonts();

}  // namespace artgen
