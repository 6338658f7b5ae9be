// The claim on Windows: LockFileEx on the lock file in the folder, and a
// named pipe as the channel. The pipe's name is made of the account's
// security identifier, the session and the folder's identity (its volume's
// serial number and its file index), so it follows the folder rather than
// its path. Only this account may open the pipe, the game holds its name
// from its first instance on (FILE_FLAG_FIRST_PIPE_INSTANCE), and each side
// checks that the process at the other end runs as this account, at medium
// integrity or above and outside any app container, so neither another
// account nor a sandboxed process of the player can answer for the game or
// squat its name unnoticed.
//
// A start asks in two steps: it connects and lets the running copy take
// the foreground (AllowSetForegroundWindow, which only the start that the
// player just launched can grant), then sends its request; the copy
// answers once it came forward. The pipe's events reach Qt's event loop
// through QWinEventNotifier, so no thread ever touches a window.
#include "ui/SingleInstance.h"

#include <QWinEventNotifier>
#include <windows.h>

#include <list>
#include <string>

#include "platform/windows/WindowsHelpers.h"
#include "platform/FileLock.h"
#include "platform/SingleInstanceClaim.h"

namespace {

const char Request = '?';
const char Answer = '!';

using Clock = TClaimClock;

std::wstring Hex(unsigned long long value, int digits) {
    std::wstring text(static_cast<std::size_t>(digits), L'0');
    for (int i = digits - 1; i >= 0; --i, value >>= 4) text[static_cast<std::size_t>(i)] = L"0123456789abcdef"[value & 15];
    return text;
}

// The pipe of the working folder; empty where the folder or the account
// cannot be told.
std::wstring PipeName() {
    const HANDLE folder = ::CreateFileW(L".", FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (folder == INVALID_HANDLE_VALUE) return {};
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = ::GetFileInformationByHandle(folder, &info);
    ::CloseHandle(folder);
    const std::wstring sid = CurrentUserSid();
    DWORD session = 0;
    if (!known || sid.empty() || !::ProcessIdToSessionId(::GetCurrentProcessId(), &session)) return {};
    const unsigned long long index = static_cast<unsigned long long>(info.nFileIndexHigh) << 32 | info.nFileIndexLow;
    return L"\\\\.\\pipe\\tollyra-" + sid + L"-" + std::to_wstring(session) + L"-" +
           Hex(info.dwVolumeSerialNumber, 8) + L"-" + Hex(index, 16);
}

// Moves one byte through pipe, waiting until the deadline at most: the
// system's error, ERROR_TIMEOUT when the deadline passed.
DWORD Exchange(HANDLE pipe, char& byte, bool write, Clock::time_point deadline) {
    OVERLAPPED overlapped{};
    overlapped.hEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (overlapped.hEvent == nullptr) return ::GetLastError();
    const BOOL started = write ? ::WriteFile(pipe, &byte, 1, nullptr, &overlapped)
                               : ::ReadFile(pipe, &byte, 1, nullptr, &overlapped);
    DWORD error = started ? ERROR_SUCCESS : ::GetLastError();
    DWORD moved = 0;
    if (started || error == ERROR_IO_PENDING) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (::WaitForSingleObject(overlapped.hEvent, static_cast<DWORD>(left > 0 ? left : 0)) != WAIT_OBJECT_0)
            ::CancelIoEx(pipe, &overlapped);
        // Waits for the cancelled transfer too: overlapped lives until then.
        error = ::GetOverlappedResult(pipe, &overlapped, &moved, TRUE) ? ERROR_SUCCESS : ::GetLastError();
        if (error == ERROR_OPERATION_ABORTED) error = ERROR_TIMEOUT;
        if (error == ERROR_SUCCESS && moved != 1) error = ERROR_HANDLE_EOF;
    }
    ::CloseHandle(overlapped.hEvent);
    return error;
}


TReply Ask(Clock::time_point deadline) {
    const std::wstring name = PipeName();
    if (name.empty()) return TReply::Unreached;
    // Identification only: the pipe's owner may learn who asks, never act
    // as this account.
    const HANDLE pipe = ::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_OVERLAPPED | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr);
    // All instances busy (ERROR_PIPE_BUSY) means a copy taking another
    // call: asked again until the deadline, and judged by the claim then.
    if (pipe == INVALID_HANDLE_VALUE) return TReply::Unreached;
    TReply reply = TReply::Unreached;
    ULONG server = 0;
    if (::GetNamedPipeServerProcessId(pipe, &server) && IsTrustedPeer(server)) {
        ::AllowSetForegroundWindow(server);
        char byte = Request;
        DWORD error = Exchange(pipe, byte, true, deadline);
        if (error == ERROR_SUCCESS) error = Exchange(pipe, byte, false, deadline);
        reply = error == ERROR_TIMEOUT                        ? TReply::Silent
                : error == ERROR_SUCCESS && byte == Answer    ? TReply::Answered
                                                              : TReply::HungUp;
    }
    ::CloseHandle(pipe);
    return reply;
}

// One instance of the pipe: waiting for a start to connect, then for its
// request, then, answered, for it to hang up.
struct TCall {
    enum class TStep { Connecting, Reading, Finishing };

    TCall() = default;
    TCall(const TCall&) = delete;
    TCall& operator=(const TCall&) = delete;
    ~TCall() {
        if (Pending) {
            ::CancelIoEx(Pipe, &Overlapped);
            DWORD moved = 0;
            ::GetOverlappedResult(Pipe, &Overlapped, &moved, TRUE);
        }
        if (Pipe != INVALID_HANDLE_VALUE) ::CloseHandle(Pipe);
        if (Notifier == nullptr) {
            if (Event != nullptr) ::CloseHandle(Event);
            return;
        }
        // The notifier may be the sender of the signal being handled: it
        // goes later, and its event with it.
        Notifier->setEnabled(false);
        const HANDLE event = Event;
        QObject::connect(Notifier, &QObject::destroyed, [event] { ::CloseHandle(event); });
        Notifier->deleteLater();
    }

    // Reads one byte; the notifier says when it came, or the start hung up.
    bool Read() {
        ::ResetEvent(Event);
        Overlapped = OVERLAPPED{};
        Overlapped.hEvent = Event;
        Pending = ::ReadFile(Pipe, &Byte, 1, nullptr, &Overlapped) || ::GetLastError() == ERROR_IO_PENDING;
        return Pending;
    }

    // Whether the transfer under way finished well.
    bool Finished() {
        DWORD moved = 0;
        const bool ok = ::GetOverlappedResult(Pipe, &Overlapped, &moved, FALSE) != 0;
        Pending = false;
        ::ResetEvent(Event);
        return ok;
    }

    TStep Step = TStep::Connecting;
    HANDLE Pipe = INVALID_HANDLE_VALUE;
    HANDLE Event = nullptr;
    OVERLAPPED Overlapped{};
    bool Pending = false;
    char Byte = 0;
    QWinEventNotifier* Notifier = nullptr;
};

}  // namespace

struct TSingleInstance::TState {
    TFileLock Lock;
    std::wstring Name;                        // the pipe's, while answering
    std::unique_ptr<TCall> Listening;         // the instance a start connects to
    std::list<std::unique_ptr<TCall>> Calls;  // the starts connected to it
};

namespace {

// A new instance of the pipe, waiting for a start; null when none can be made.
std::unique_ptr<TCall> NewInstance(const std::wstring& name, bool first) {
    // Only this account, and nothing inherited.
    TOwnerOnly ownerOnly(TOwnerOnly::TKind::Object);
    if (ownerOnly.Attributes() == nullptr) return nullptr;
    auto call = std::make_unique<TCall>();
    call->Pipe = ::CreateNamedPipeW(name.c_str(),
                                    PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | (first ? FILE_FLAG_FIRST_PIPE_INSTANCE : 0),
                                    PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS,
                                    PIPE_UNLIMITED_INSTANCES, 16, 16, 0, ownerOnly.Attributes());
    call->Event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (call->Pipe == INVALID_HANDLE_VALUE || call->Event == nullptr) return nullptr;
    call->Overlapped.hEvent = call->Event;
    if (::ConnectNamedPipe(call->Pipe, &call->Overlapped)) {
        ::SetEvent(call->Event);
    } else if (const DWORD error = ::GetLastError(); error == ERROR_IO_PENDING) {
        call->Pending = true;
    } else if (error == ERROR_PIPE_CONNECTED) {
        ::SetEvent(call->Event);  // connected between the two calls
    } else {
        return nullptr;
    }
    return call;
}

}  // namespace

TSingleInstance::TSingleInstance() : state_(std::make_unique<TState>()) {}

TSingleInstance::~TSingleInstance() { StopAnswering(); }

TSingleInstance::TClaim TSingleInstance::Claim(std::chrono::milliseconds answerWait) {
    return ClaimFolder(state_->Lock, answerWait, Ask, [this] { Listen(); });
}

void TSingleInstance::Listen() {
    // Without a channel the game still runs and holds its folder; a later
    // start then says that it gets no answer.
    const std::wstring name = PipeName();
    if (name.empty()) return;
    state_->Listening = NewInstance(name, true);
    if (!state_->Listening) return;
    state_->Name = name;
    TCall* call = state_->Listening.get();
    call->Notifier = new QWinEventNotifier(call->Event, this);
    connect(call->Notifier, &QWinEventNotifier::activated, this, &TSingleInstance::Accept);
}

void TSingleInstance::StopAnswering() {
    // Starts still connected are hung up on.
    state_->Name.clear();
    state_->Listening.reset();
    state_->Calls.clear();
}

// Some instance of the pipe has news: a start connected to the listening
// one, sent its request, or hung up.
void TSingleInstance::Accept() {
    if (state_->Name.empty()) return;
    if (state_->Listening && ::WaitForSingleObject(state_->Listening->Event, 0) == WAIT_OBJECT_0) {
        std::unique_ptr<TCall> call = std::move(state_->Listening);
        const bool connected = !call->Pending || call->Finished();
        // The next instance before this one can go, so that the name stays
        // the game's all along.
        state_->Listening = NewInstance(state_->Name, false);
        if (state_->Listening) {
            TCall* next = state_->Listening.get();
            next->Notifier = new QWinEventNotifier(next->Event, this);
            connect(next->Notifier, &QWinEventNotifier::activated, this, &TSingleInstance::Accept);
        }
        ULONG client = 0;
        ::ResetEvent(call->Event);
        if (connected && ::GetNamedPipeClientProcessId(call->Pipe, &client) && IsTrustedPeer(client) &&
            call->Read()) {
            call->Step = TCall::TStep::Reading;
            state_->Calls.push_back(std::move(call));
        }
    }
    // Taken one at a time from the start of the list: coming forward may
    // change it.
    for (;;) {
        auto it = state_->Calls.begin();
        while (it != state_->Calls.end() && ::WaitForSingleObject((*it)->Event, 0) != WAIT_OBJECT_0) ++it;
        if (it == state_->Calls.end()) return;
        // Held here while the game comes forward, which may stop it
        // answering and so end every call.
        std::unique_ptr<TCall> held = std::move(*it);
        state_->Calls.erase(it);
        const bool read = held->Finished();
        if (!read || held->Step == TCall::TStep::Finishing || held->Byte != Request) continue;
        emit comeForward();
        // Answered only if the game still answers after coming forward.
        if (state_->Name.empty()) return;
        char answer = Answer;
        DWORD written = 0;
        OVERLAPPED overlapped{};
        overlapped.hEvent = held->Event;
        // One byte into an empty pipe's buffer does not wait.
        if (!::WriteFile(held->Pipe, &answer, 1, nullptr, &overlapped) &&
            (::GetLastError() != ERROR_IO_PENDING || !::GetOverlappedResult(held->Pipe, &overlapped, &written, TRUE)))
            continue;
        // Kept until the start hung up, so that it surely reads the answer.
        held->Step = TCall::TStep::Finishing;
        if (held->Read()) state_->Calls.push_back(std::move(held));
    }
}
