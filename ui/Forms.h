// What every window of the game sets up the same way.
#pragma once

class QDialog;
class QWidget;

// The windows ask for "MS Sans Serif" 8 pt, which Linux does not have, and
// fontconfig's stand-in for it is a good deal wider; Liberation Sans is much
// closer to the face the forms were laid out for, so texts take the room the
// design gives them.
void UseFormFont(QWidget* form);

// A dialog with the form font, a fixed client size and a close button only.
void SetUpDialog(QDialog* form, int width, int height);
