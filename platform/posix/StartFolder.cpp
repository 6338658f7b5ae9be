#include "platform/StartFolder.h"

// The launcher prepared the player's folder and started the game in it, or
// in a temporary folder that it removes once the game has ended.
TStartFolder EnterPlayerFolder() { return TStartFolder{true, {}, {}}; }
