// One file written off the window's thread: the writer holds at most one
// text waiting, and a newer text replaces a waiting one that has not
// started, so only the last text submitted is sure to be written. Plain C++
// threads, the same on every system.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class TBackgroundWriter {
public:
    // Writes one text whole or not at all; true when it was written. Runs in
    // the writer's thread (or the caller's, when writing in place).
    using TWrite = std::function<bool(const std::string& text)>;

    struct TResult {
        uint64_t Generation = 0;  // what Submit answered for the text
        bool Written = false;
    };

    // In place, every text is written in the caller's thread (see SetInPlace).
    explicit TBackgroundWriter(TWrite write, bool inPlace = false);
    // Writes what is queued and ends the thread; a thread still stuck on the
    // disk is left to end by itself (the closing of the game waits first).
    ~TBackgroundWriter();
    TBackgroundWriter(const TBackgroundWriter&) = delete;
    TBackgroundWriter& operator=(const TBackgroundWriter&) = delete;

    // Queues text and answers its generation, one above the last. In place,
    // the text is written before Submit returns.
    uint64_t Submit(std::string text);

    // The newest finished write not taken yet.
    std::optional<TResult> TakeResult();

    // True when the file holds text because of this writer, or will once
    // the write under way ends: the text written last, or the one under way.
    bool Wrote(const std::string& text) const;

    // Something is queued or under way.
    bool Pending() const;

    // Waits until nothing is queued or under way, at most bound; true when
    // the writer is idle.
    bool Finish(std::chrono::milliseconds bound);

    // Called in the writer's thread after each write (not while writing in
    // place); it must only hand the news to the thread that owns the result,
    // and is never called once replaced.
    void SetWake(std::function<void()> wake);

    // Writes in the caller's thread from now on (true), or in the writer's.
    // Waits for the writer to be idle first.
    void SetInPlace(bool inPlace);

    // The write itself (nothing: the one given at construction); waits for
    // the writer to be idle first.
    void SetWrite(TWrite write);

    // What the closing of the game waits at most for the last write.
    static constexpr std::chrono::milliseconds CloseWait{5000};

private:
    struct TState;
    std::shared_ptr<TState> state_;
};
