// One running game per working folder. Two copies in one folder would each
// keep their own leader table and undo snapshot over the same files, so a
// second start there brings the running game forward and ends.
//
// The claim is a lock on a file inside the folder, so it follows the folder
// itself rather than its path (a renamed folder, or one reached by another
// path, is still one folder), and only the player's own account can hold it.
// The copy holding it answers later starts through a channel that only the
// same account can reach. The system's side lives in platform/<system>/SingleInstance.cpp,
// with the Qt notifier that watches its channel: the thing to watch is a
// socket on Linux (QSocketNotifier) and a set of events that changes with
// every call on Windows (QWinEventNotifier, which only Qt for Windows has),
// so a Qt part kept here would need a system choice of its own.
#pragma once

#include <QObject>
#include <chrono>
#include <memory>

#include "platform/SingleInstanceClaim.h"

class TSingleInstance : public QObject {
    Q_OBJECT
public:
    using TClaim = TFolderClaim;

    // How long a start waits for the running copy to answer. A copy that is
    // starting answers only once its window (or its first box) is up, which
    // takes a second or two on a busy machine with the sanitizer build; a
    // copy that answers at all answers within milliseconds, so the wait only
    // delays the start that finds a stopped or hung copy.
    static constexpr std::chrono::milliseconds AnswerWait{5000};

    static constexpr const char* LockName = FolderLockName;

    TSingleInstance();
    ~TSingleInstance() override;
    TSingleInstance(const TSingleInstance&) = delete;
    TSingleInstance& operator=(const TSingleInstance&) = delete;

    // Claims the current working folder for this copy, or asks the copy
    // that holds it to come forward and waits for its answer.
    TClaim Claim(std::chrono::milliseconds answerWait = AnswerWait);

    // The game is closing: later starts get no answer (they try the claim
    // again once this copy has ended) instead of one from a game that goes.
    // The folder stays held until this object is destroyed.
    void StopAnswering();

signals:
    // A later start asks this game to come forward; it is answered once the
    // handlers connected here have run.
    void comeForward();

private:
    struct TState;
    void Listen();
    void Accept();

    std::unique_ptr<TState> state_;
};
