// An exclusive lock held through a lock file, between processes and between
// two holders in one process alike. The lock file belongs to the player: one
// that another account made, or a link, is refused rather than used, so no
// other account can take or block the lock. On Windows one that an elevated
// run of the player made is the player's, and is given back to the account.
#pragma once

#include <chrono>
#include <string>

class TFileLock {
public:
    TFileLock() = default;
    ~TFileLock();
    TFileLock(TFileLock&& other) noexcept;
    TFileLock& operator=(TFileLock&& other) noexcept;
    TFileLock(const TFileLock&) = delete;
    TFileLock& operator=(const TFileLock&) = delete;

    enum class TResult {
        Taken,    // this holder has the lock until it is released or destroyed
        Busy,     // another holder kept it for the whole wait
        Refused,  // no lock file of this player can be had there
    };

    // Takes the lock on the file at path, making the file (mode 0600) if it
    // is missing; waits at most wait for another holder to let go.
    TResult Take(const std::string& path, std::chrono::milliseconds wait = {});
    bool Held() const { return handle_ >= 0; }
    void Release();
    // Lets go of the lock and takes its file at path away, so that the folder
    // keeps no stray lock file, without ever taking it from under another
    // holder: a holder waiting for it then finds the name gone and makes a
    // fresh one. Nothing happens unless the lock is held.
    void ReleaseAndRemove(const std::string& path);

private:
    long long handle_ = -1;  // the system's handle of the open lock file
};
