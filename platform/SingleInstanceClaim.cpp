#include "platform/SingleInstanceClaim.h"

#include <thread>

TFolderClaim ClaimFolder(TFileLock& lock, std::chrono::milliseconds answerWait,
                         const std::function<TReply(TClaimClock::time_point)>& ask,
                         const std::function<void()>& listen) {
    using TClaim = TFolderClaim;
    const auto deadline = TClaimClock::now() + answerWait;
    for (;;) {
        switch (lock.Take(FolderLockName)) {
            case TFileLock::TResult::Taken: listen(); return TClaim::Ours;
            case TFileLock::TResult::Refused: return TClaim::Unclaimed;
            case TFileLock::TResult::Busy: break;
        }
        const TReply reply = ask(deadline);
        if (reply == TReply::Answered) return TClaim::GaveWay;
        if (reply == TReply::Silent || TClaimClock::now() >= deadline) break;
        // A copy that is starting listens a moment after it took the lock;
        // one that is closing lets go of the lock a moment after it stopped
        // answering.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The silent copy may have ended meanwhile.
    switch (lock.Take(FolderLockName, std::chrono::milliseconds(300))) {
        case TFileLock::TResult::Taken: listen(); return TClaim::Ours;
        case TFileLock::TResult::Refused: return TClaim::Unclaimed;
        case TFileLock::TResult::Busy: break;
    }
    return TClaim::NotResponding;
}
