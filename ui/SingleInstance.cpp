#include "ui/SingleInstance.h"

#include <QCryptographicHash>
#include <QLocalSocket>
#include <QThread>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The abstract namespace holds no file: a copy that crashed leaves nothing
// behind, and binding a name there is atomic, so of two copies started at
// the same instant only one can listen. A hash keeps any folder path, however
// long and whatever it holds, within the 107 bytes a socket name may have.
QString ServerName(const std::string& folder) {
    const QByteArray hash =
        QCryptographicHash::hash(QByteArrayView(folder.data(), static_cast<qsizetype>(folder.size())),
                                 QCryptographicHash::Sha256)
            .toHex();
    return QStringLiteral("tollyra-%1-%2").arg(::getuid()).arg(QString::fromLatin1(hash.left(32)));
}

// Any user can bind or reach an abstract name; only another copy of this
// user counts, either way.
bool SameUser(qintptr socket) {
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(static_cast<int>(socket), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
           peer.uid == ::getuid();
}

bool AskToComeForward(const QString& name) {
    QLocalSocket socket;
    socket.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
    socket.connectToServer(name);
    if (!socket.waitForConnected(1000)) return false;
    const bool ours = SameUser(socket.socketDescriptor());
    socket.abort();
    return ours;
}

}  // namespace

bool TSingleInstance::Claim(const std::string& folder) {
    const QString name = ServerName(folder);
    server_.setSocketOptions(QLocalServer::AbstractNamespaceOption);
    // A copy that is starting binds its name a moment before it listens; the
    // loser of a race asks again until the winner answers.
    for (int attempt = 0; attempt < 50; ++attempt) {
        if (AskToComeForward(name)) return false;
        if (server_.listen(name)) {
            connect(&server_, &QLocalServer::newConnection, this, &TSingleInstance::Accept);
            return true;
        }
        if (server_.serverError() != QAbstractSocket::AddressInUseError) break;
        QThread::msleep(10);
    }
    return true;
}

void TSingleInstance::Accept() {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        const bool ours = SameUser(socket->socketDescriptor());
        socket->abort();
        socket->deleteLater();
        if (ours) emit comeForward();
    }
}
