// The claim on Linux: flock on a lock file in the folder, and a Unix socket
// in the folder as the channel. Bound by a relative name while the program
// stands in the folder, the socket works whatever the folder's path and its
// length; mode 0600 and a check of the peer's account keep other accounts out.
// A folder that cannot hold a socket (some network and FUSE file systems)
// gets one in a private folder made by mkdtemp, whose path the lock holder
// records in the folder for later starts.
#include "ui/SingleInstance.h"

#include <QSocketNotifier>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/FileLock.h"
#include "platform/SingleInstanceClaim.h"
#include "platform/Files.h"
#include "platform/posix/PosixHelpers.h"

namespace {

const char* const SocketName = ".tollyra.socket";
// Holds the path of the socket made elsewhere, when the folder holds none.
const char* const ElsewhereName = ".tollyra.socket-path";
const char Answer = '!';

using Clock = TClaimClock;

bool MakeAddress(const std::string& path, sockaddr_un& address) {
    address = {};
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.data(), path.size());
    return true;
}

bool SameUser(int socket) {
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::geteuid();
}

// Whether a copy still listens at path: a refused call means nobody does.
bool Answered(const std::string& path) {
    sockaddr_un address;
    if (!MakeAddress(path, address)) return false;
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (socket < 0) return false;
    const bool listening =
        ::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 || errno == EAGAIN;
    ::close(socket);
    return listening;
}

// Removes a socket left at path by a copy that ended; anything else there
// (a file, a folder, a link), or one that a copy still answers on, is not
// ours to remove.
bool RemoveStaleSocket(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return errno == ENOENT;
    return S_ISSOCK(info.st_mode) && info.st_uid == ::geteuid() && !Answered(path) && ::unlink(path.c_str()) == 0;
}

// Removes the private folder that a copy which ended made for its socket
// elsewhere: one of the player's own, of the name MakePrivateFolder gives,
// holding nothing but a dead socket.
void RemoveStaleFolder(const std::string& socket) {
    const std::size_t slash = socket.rfind('/');
    if (slash == std::string::npos || socket.substr(slash) != "/socket") return;
    const std::string folder = socket.substr(0, slash);
    const std::size_t name = folder.rfind('/') + 1;
    if (folder.size() - name != 14 || folder.compare(name, 8, "tollyra-") != 0) return;
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) return;
    if (RemoveStaleSocket(socket)) ::rmdir(folder.c_str());
}

int ListenAt(const std::string& path) {
    sockaddr_un address;
    if (!MakeAddress(path, address)) return -1;
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (socket < 0) return -1;
    // Nobody can connect before listen(), so the mode is set in time.
    if (::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        if (::chmod(path.c_str(), 0600) == 0 && ::listen(socket, 16) == 0) return socket;
        ::unlink(path.c_str());
    }
    ::close(socket);
    return -1;
}

// A private folder for the socket where the game's own folder cannot hold
// one: in $XDG_RUNTIME_DIR if set, else in the temporary folder. mkdtemp
// makes it with mode 0700 under a name nobody can guess beforehand.
std::string MakePrivateFolder() {
    for (const char* variable : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
        const char* base = std::getenv(variable);
        if (!base || base[0] != '/') continue;
        std::string path = std::string(base) + "/tollyra-XXXXXX";
        if (::mkdtemp(path.data())) return path;
    }
    std::string path = "/tmp/tollyra-XXXXXX";
    return ::mkdtemp(path.data()) ? path : std::string();
}

// The socket recorded by the holder, if the record is the player's own file.
std::string RecordedSocket() {
    const int fd = ::open(ElsewhereName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return {};
    std::string text;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid()) {
        char buffer[sizeof(sockaddr_un::sun_path)];
        const ssize_t size = ::read(fd, buffer, sizeof buffer);
        if (size > 0) text.assign(buffer, static_cast<std::size_t>(size));
    }
    ::close(fd);
    return text.starts_with('/') ? text : std::string();
}


// Connects to the socket at path and waits for the one-byte answer; the
// connection itself is the request.
TReply AskAt(const std::string& path, Clock::time_point deadline) {
    sockaddr_un address;
    if (!MakeAddress(path, address)) return TReply::Unreached;
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (socket < 0) return TReply::Unreached;
    TReply reply = TReply::Unreached;
    // A full queue (EAGAIN) means a copy that is not taking calls: asked
    // again until the deadline, and judged by the claim then.
    if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 && SameUser(socket)) {
        reply = TReply::Silent;
        for (;;) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) break;
            pollfd wait{socket, POLLIN, 0};
            const int ready = ::poll(&wait, 1, static_cast<int>(left));
            if (ready < 0 && errno == EINTR) continue;
            if (ready <= 0) break;
            char byte = 0;
            const ssize_t size = ::read(socket, &byte, 1);
            if (size < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            reply = size == 1 && byte == Answer ? TReply::Answered : TReply::HungUp;
            break;
        }
    }
    ::close(socket);
    return reply;
}

TReply Ask(Clock::time_point deadline) {
    const TReply reply = AskAt(SocketName, deadline);
    if (reply != TReply::Unreached) return reply;
    const std::string elsewhere = RecordedSocket();
    return elsewhere.empty() ? reply : AskAt(elsewhere, deadline);
}

}  // namespace

struct TSingleInstance::TState {
    TFileLock Lock;
    int Listener = -1;
    QSocketNotifier* Notifier = nullptr;
    std::string Elsewhere;  // the private folder of a socket made elsewhere
};

TSingleInstance::TSingleInstance() : state_(std::make_unique<TState>()) {}

TSingleInstance::~TSingleInstance() { StopAnswering(); }

TSingleInstance::TClaim TSingleInstance::Claim(std::chrono::milliseconds answerWait) {
    return ClaimFolder(state_->Lock, answerWait, Ask, [this] { Listen(); });
}

// Holding the lock, this copy alone may remove what an earlier holder left.
void TSingleInstance::Listen() {
    RemoveStaleSocket(SocketName);
    if (const std::string elsewhere = RecordedSocket(); !elsewhere.empty()) RemoveStaleFolder(elsewhere);
    RemoveLeftoverTemporaries(AT_FDCWD);
    int listener = ListenAt(SocketName);
    if (listener >= 0) {
        ::unlink(ElsewhereName);
    } else if (std::string folder = MakePrivateFolder(); !folder.empty()) {
        const std::string path = folder + "/socket";
        listener = ListenAt(path);
        if (listener >= 0 && WriteFileAtomically(ElsewhereName, path)) {
            state_->Elsewhere = folder;
        } else {
            if (listener >= 0) ::close(listener);
            listener = -1;
            ::unlink(path.c_str());
            ::rmdir(folder.c_str());
        }
    }
    // Without a channel the game still runs and holds its folder; a later
    // start then says that it gets no answer.
    if (listener < 0) return;
    state_->Listener = listener;
    state_->Notifier = new QSocketNotifier(listener, QSocketNotifier::Read, this);
    connect(state_->Notifier, &QSocketNotifier::activated, this, &TSingleInstance::Accept);
}

void TSingleInstance::StopAnswering() {
    if (state_->Listener < 0) return;
    // Stopping may happen inside the notifier's own signal.
    state_->Notifier->setEnabled(false);
    state_->Notifier->deleteLater();
    state_->Notifier = nullptr;
    // Calls still waiting in the queue are hung up on when it closes.
    ::close(state_->Listener);
    state_->Listener = -1;
    if (state_->Elsewhere.empty()) {
        ::unlink(SocketName);
    } else {
        ::unlink(ElsewhereName);
        ::unlink((state_->Elsewhere + "/socket").c_str());
        ::rmdir(state_->Elsewhere.c_str());
        state_->Elsewhere.clear();
    }
}

void TSingleInstance::Accept() {
    // Takes every waiting call; a handler may stop answering (the game
    // closes), and the calls after that are hung up on.
    while (state_->Listener >= 0) {
        const int socket = ::accept4(state_->Listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (socket < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (SameUser(socket)) {
            emit comeForward();
            // Sent only if the game still answers after coming forward.
            if (state_->Listener >= 0) (void)::send(socket, &Answer, 1, MSG_NOSIGNAL);
        }
        ::close(socket);
    }
}
