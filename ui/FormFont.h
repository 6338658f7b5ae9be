// The windows ask for "MS Sans Serif" 8 pt, which Linux does not have.
#pragma once

class QWidget;

// fontconfig's stand-in for "MS Sans Serif" is a good deal wider; Liberation
// Sans is much closer to the face the forms were laid out for, so texts take
// the room the design gives them.
void UseFormFont(QWidget* form);
