/*
 * Holds the installed screen port, falling back to one that does nothing.
 */
#include "engine/Screen.h"

namespace {

TScreen NullScreen;
TScreen* Current = &NullScreen;

}  // namespace

TScreen& Screen() { return *Current; }

void SetScreen(TScreen* screen) { Current = screen ? screen : &NullScreen; }
