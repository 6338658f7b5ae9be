// How a start claims its folder, the same on every system: take the lock,
// or ask the holder to come forward until it answers, hangs up, stays
// silent or the wait is over. platform/<system>/SingleInstance.cpp supplies the
// asking and the listening.
#pragma once

#include <chrono>
#include <functional>

#include "platform/FileLock.h"

// What a start found in its folder.
enum class TFolderClaim {
    Ours,           // this copy holds the folder and answers later starts
    GaveWay,        // the copy running there came forward: end quietly
    NotResponding,  // a copy holds the folder but never answered
    Unclaimed,      // no claim can be made here: run as without one
};

// The hidden lock file inside the folder.
inline constexpr const char* FolderLockName = ".tollyra.lock";

enum class TReply {
    Answered,  // the running copy came forward
    Unreached, // no channel to reach yet (a copy starting up) or any more
    HungUp,    // the copy hung up without answering: it is closing
    Silent,    // no answer before the deadline
};

using TClaimClock = std::chrono::steady_clock;

// Claims the working folder through lock; ask reaches the holder, listen
// starts answering once the folder is ours.
TFolderClaim ClaimFolder(TFileLock& lock, std::chrono::milliseconds answerWait,
                         const std::function<TReply(TClaimClock::time_point)>& ask,
                         const std::function<void()>& listen);
