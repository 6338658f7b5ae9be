// The undo snapshot's write held until a test lets it go: it then writes as
// the game does, or fails. For SetSnapshotWriteForTests.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "storage/SaveGame.h"

class TSnapshotGate {
public:
    TSnapshotGate() = default;
    // Lets a held write go, and waits for it, before the gate goes away.
    ~TSnapshotGate() {
        Open();
        FinishFileWrites(std::chrono::minutes(1));
    }
    TSnapshotGate(const TSnapshotGate&) = delete;
    TSnapshotGate& operator=(const TSnapshotGate&) = delete;

    bool Write(const std::string& text) {
        std::unique_lock lock(mutex_);
        texts_.push_back(text);
        changed_.notify_all();
        changed_.wait(lock, [this] { return open_; });
        if (fail_) return false;
        lock.unlock();
        return WriteFileAtomically("~tollyra.sav", text);
    }

    // Waits until count writes have begun.
    void WaitStarted(std::size_t count) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return texts_.size() >= count; });
    }

    void Open(bool succeed = true) {
        std::lock_guard lock(mutex_);
        open_ = true;
        fail_ = !succeed;
        changed_.notify_all();
    }

    void Close() {
        std::lock_guard lock(mutex_);
        open_ = false;
    }

    // Every text a write began with, in order.
    std::vector<std::string> Texts() {
        std::lock_guard lock(mutex_);
        return texts_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> texts_;
    bool open_ = false;
    bool fail_ = false;
};
