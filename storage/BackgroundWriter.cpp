#include "storage/BackgroundWriter.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

// Shared by the owner and the thread, so that a thread left stuck on the
// disk at the end never reaches freed memory.
struct TBackgroundWriter::TState {
    std::mutex Mutex;
    std::condition_variable Changed;
    TWrite Default;
    TWrite Write;
    std::function<void()> Wake;
    std::optional<std::string> Queued;
    uint64_t QueuedGeneration = 0;
    std::optional<std::string> Writing;
    std::optional<std::string> Written;
    uint64_t Generation = 0;
    std::optional<TResult> Result;
    bool InPlace = false;
    bool Stop = false;
    std::thread Thread;

    bool Idle() const { return !Queued && !Writing; }

    // Writes text with the lock let go, in place or in the thread, and
    // records how it ended; the lock is held before and after.
    void WriteUnlocked(std::unique_lock<std::mutex>& lock, std::string text, uint64_t generation) {
        Writing = text;
        const TWrite write = Write;
        lock.unlock();
        const bool written = write(text);
        lock.lock();
        if (written) Written = std::move(text);
        Writing.reset();
        // An older result than the one kept means nothing any more.
        if (!Result || Result->Generation < generation) Result = TResult{generation, written};
        Changed.notify_all();
    }

    static void Run(const std::shared_ptr<TState>& state) {
        std::unique_lock lock(state->Mutex);
        for (;;) {
            state->Changed.wait(lock, [&] { return state->Stop || state->Queued; });
            // Stopping still writes what was queued: it is the last snapshot.
            if (!state->Queued) return;
            std::string text = std::move(*state->Queued);
            state->Queued.reset();
            state->WriteUnlocked(lock, std::move(text), state->QueuedGeneration);
            if (state->Wake) state->Wake();
        }
    }
};

TBackgroundWriter::TBackgroundWriter(TWrite write, bool inPlace) : state_(std::make_shared<TState>()) {
    state_->InPlace = inPlace;
    state_->Default = write;
    state_->Write = std::move(write);
}

TBackgroundWriter::~TBackgroundWriter() {
    std::unique_lock lock(state_->Mutex);
    state_->Stop = true;
    state_->Wake = nullptr;
    state_->Changed.notify_all();
    if (!state_->Thread.joinable()) return;
    // The closing of the game has waited its while already; a write still
    // stuck on the disk is left to end or die with the process, which the
    // atomic rename makes safe.
    const bool idle = state_->Idle();
    lock.unlock();
    if (idle) state_->Thread.join();
    else state_->Thread.detach();
}

uint64_t TBackgroundWriter::Submit(std::string text) {
    std::unique_lock lock(state_->Mutex);
    const uint64_t generation = ++state_->Generation;
    if (state_->InPlace) {
        state_->WriteUnlocked(lock, std::move(text), generation);
        return generation;
    }
    state_->Queued = std::move(text);
    state_->QueuedGeneration = generation;
    if (!state_->Thread.joinable()) state_->Thread = std::thread(&TState::Run, state_);
    state_->Changed.notify_all();
    return generation;
}

std::optional<TBackgroundWriter::TResult> TBackgroundWriter::TakeResult() {
    std::lock_guard lock(state_->Mutex);
    return std::exchange(state_->Result, std::nullopt);
}

bool TBackgroundWriter::Wrote(const std::string& text) const {
    std::lock_guard lock(state_->Mutex);
    return (state_->Writing && *state_->Writing == text) || (state_->Written && *state_->Written == text);
}

bool TBackgroundWriter::Pending() const {
    std::lock_guard lock(state_->Mutex);
    return !state_->Idle();
}

bool TBackgroundWriter::Finish(std::chrono::milliseconds bound) {
    std::unique_lock lock(state_->Mutex);
    return state_->Changed.wait_for(lock, bound, [this] { return state_->Idle(); });
}

void TBackgroundWriter::SetWake(std::function<void()> wake) {
    std::lock_guard lock(state_->Mutex);
    state_->Wake = std::move(wake);
}

void TBackgroundWriter::SetInPlace(bool inPlace) {
    std::unique_lock lock(state_->Mutex);
    state_->Changed.wait(lock, [this] { return state_->Idle(); });
    state_->InPlace = inPlace;
}

void TBackgroundWriter::SetWrite(TWrite write) {
    std::unique_lock lock(state_->Mutex);
    state_->Changed.wait(lock, [this] { return state_->Idle(); });
    state_->Write = write ? std::move(write) : state_->Default;
}
