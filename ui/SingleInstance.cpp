#include "ui/SingleInstance.h"

#include <QCryptographicHash>
#include <QSocketNotifier>
#include <QThread>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

namespace {

// A socket in the abstract namespace holds no file: a copy that crashed
// leaves nothing behind, and binding a name there is atomic, so of two copies
// started at the same instant only one can listen. A hash keeps any folder
// path, however long and whatever bytes it holds, within a socket name.
struct TAddress {
    sockaddr_un Address{};
    socklen_t Size = 0;
};

TAddress AddressOf(const std::string& folder) {
    const QByteArray hash =
        QCryptographicHash::hash(QByteArrayView(folder.data(), static_cast<qsizetype>(folder.size())),
                                 QCryptographicHash::Sha256)
            .toHex()
            .left(32);
    const std::string name = "tollyra-" + std::to_string(::getuid()) + "-" + hash.toStdString();
    TAddress address;
    address.Address.sun_family = AF_UNIX;
    // The leading zero byte of sun_path marks the abstract namespace.
    std::memcpy(address.Address.sun_path + 1, name.data(), name.size());
    address.Size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    return address;
}

// Any user can bind or reach an abstract name; only a copy of this user
// counts, either way.
bool SameUser(int socket) {
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid();
}

enum class TAnswer { None, Ours, Busy, Foreign };

// Connects and hangs up at once: the connection itself is the request.
TAnswer AskToComeForward(const TAddress& address) {
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (socket < 0) return TAnswer::None;
    TAnswer answer = TAnswer::None;
    if (::connect(socket, reinterpret_cast<const sockaddr*>(&address.Address), address.Size) == 0)
        answer = SameUser(socket) ? TAnswer::Ours : TAnswer::Foreign;
    else if (errno == EAGAIN)
        // A copy listens there but has not taken its waiting calls: it runs,
        // and waiting for it could hang this start.
        answer = TAnswer::Busy;
    ::close(socket);
    return answer;
}

}  // namespace

TSingleInstance::~TSingleInstance() {
    if (listener_ >= 0) ::close(listener_);
}

bool TSingleInstance::Claim(const std::string& folder) {
    const TAddress address = AddressOf(folder);
    // A copy that is starting binds its name a moment before it listens; the
    // loser of a race asks again until the winner answers.
    for (int attempt = 0; attempt < 50; ++attempt) {
        const TAnswer answer = AskToComeForward(address);
        if (answer == TAnswer::Ours || answer == TAnswer::Busy) return false;
        const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (socket < 0) return true;
        if (::bind(socket, reinterpret_cast<const sockaddr*>(&address.Address), address.Size) == 0 &&
            ::listen(socket, 16) == 0) {
            listener_ = socket;
            notifier_ = new QSocketNotifier(socket, QSocketNotifier::Read, this);
            connect(notifier_, &QSocketNotifier::activated, this, &TSingleInstance::Accept);
            return true;
        }
        const int error = errno;
        ::close(socket);
        if (error != EADDRINUSE) return true;
        QThread::msleep(10);
    }
    return true;
}

void TSingleInstance::Accept() {
    for (;;) {
        const int socket = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (socket < 0) {
            if (errno == EINTR) continue;
            return;
        }
        const bool ours = SameUser(socket);
        ::close(socket);
        if (ours) emit comeForward();
    }
}
