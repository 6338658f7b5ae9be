// Whose a lock file is, judged by its security descriptor. An elevated run
// of the player's own account makes its files owned by the Administrators
// group, granting the account itself full access; such a file is the
// player's too, and is taken back.
#pragma once

#include <windows.h>

enum class TLockOwner {
    ThisAccount,  // owned by the account, or by the owner it gives its files
    Elevated,     // made by an elevated run of the account
    Other,        // anyone else's: refused
};

// user is the account's identifier, madeBy the owner its token gives what
// it makes.
TLockOwner JudgeLockOwner(PSECURITY_DESCRIPTOR descriptor, PSID user, PSID madeBy);
