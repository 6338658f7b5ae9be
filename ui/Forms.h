// What every window of the game sets up the same way.
#pragma once

#include <QPoint>
#include <QRect>

class QDialog;
class QKeyEvent;
class QWidget;

// The windows ask for "MS Sans Serif" 8 pt, which Linux does not have, and
// fontconfig's stand-in for it is a good deal wider; Liberation Sans is much
// closer to the face the forms were laid out for, so texts take the room the
// design gives them.
void UseFormFont(QWidget* form);

// A dialog with the form font, a fixed client size and a close button only.
void SetUpDialog(QDialog* form, int width, int height);

// Enter on a focused push button clicks it, as Space does, while no button
// becomes the default (Qt only lets default buttons take Enter). True when
// the key was used.
bool ClickFocusedButton(QWidget* form, QKeyEvent* event);

// Where a window whose outer frame is frame goes to lie whole in area: moved
// just as far as needed, and with its top-left corner in the area's when it
// is larger than the area, so its title bar stays within reach.
QPoint WholeInside(const QRect& frame, const QRect& area);

// The window opens with its frame's top-left corner at frameTopLeft, and
// every time it opens it is moved just enough to lie whole in its screen's
// available area. A window manager adds its frame only after the window is
// mapped, so the window is placed once more when the frame becomes known;
// where the player then drags it is left alone, and it opens there next.
void OpenAt(QWidget* window, QPoint frameTopLeft);

// Shows a dialog modally and returns its result. When the dialog is open
// already (an outer caller runs it), it is brought to the front and the call
// waits until that showing closes, instead of a second exec() that Qt would
// refuse and return from at once.
int ShowModal(QDialog* dialog);
