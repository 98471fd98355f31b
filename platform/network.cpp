/*
 * Implements the blocking sockets, proxy query and name lookup of the network interface on Qt. A
 * caller normally resolves a name with lookup, gets a socket from newSocket, optionally binds it,
 * connects, then sends and receives. Each socket belongs to its caller, and its waits block the
 * calling thread, so no event loop is needed. The network object keeps no state between calls.
 */
#include "platform/network.h"


#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QSslSocket>
#include <QTcpSocket>
#include <QUrl>

#include <chrono>
#include <future>
#include <thread>

namespace kvp {

namespace {

class QtSocket : public NetSocket {
public:
    QtSocket(bool secure, const std::string& peername, const std::string& proxyhost, int proxyport)
        : secure(secure), peer(QString::fromStdString(peername))
    {
        // NoProxy is set explicitly, since a socket left at its default would take the
        // application-wide proxy. A plain socket ignores proxyhost and proxyport.
        if (secure) {
            auto* ssl = new QSslSocket();
            ssl->setPeerVerifyName(peer);
            // The proxy's own tunnel; no credentials are ever given to it.
            if (!proxyhost.empty())
                ssl->setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QString::fromStdString(proxyhost),
                                            quint16(proxyport)));
            else
                ssl->setProxy(QNetworkProxy::NoProxy);
            socket.reset(ssl);
        } else {
            socket = std::make_unique<QTcpSocket>();
            socket->setProxy(QNetworkProxy::NoProxy);
        }
    }

    // Port 0 lets the system pick a free port. Bind must come before connect.
    bool bind() override { return socket->bind(QHostAddress(QHostAddress::AnyIPv4), 0); }

    bool connect(const std::string& address, int port, int timeoutms) override
    {
        if (secure) {
            // The cast holds because the constructor creates a QSslSocket exactly when secure is
            // true.
            auto* ssl = static_cast<QSslSocket*>(socket.get());
            // Behind a proxy the peer's name goes to the proxy; directly, its address.
            const QString target = ssl->proxy().type() == QNetworkProxy::HttpProxy ? peer
                                                                                   : QString::fromStdString(address);
            // The third argument keeps the certificate check on the peer's name even when the
            // target is a bare IPv4 address.
            ssl->connectToHostEncrypted(target, quint16(port), peer);
            return ssl->waitForEncrypted(timeoutms);
        }
        socket->connectToHost(QHostAddress(QString::fromStdString(address)), quint16(port));
        return socket->waitForConnected(timeoutms);
    }

    bool send(const std::string& bytes, int timeoutms) override
    {
        if (socket->write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()))
            return false;
        // write only queues the bytes, so this loop drives them out. The time limit applies to
        // each wait, not to the whole send.
        while (socket->bytesToWrite() > 0)
            if (!socket->waitForBytesWritten(timeoutms))
                return false;
        return true;
    }

    int receive(char* buffer, int size, int timeoutms) override
    {
        // Buffered bytes come first, even if the peer has closed since: with 10 bytes left and
        // size 4, calls return 4, 4, 2 and then 0.
        if (socket->bytesAvailable() == 0) {
            if (socket->state() != QAbstractSocket::ConnectedState)
                return 0;
            if (!socket->waitForReadyRead(timeoutms)) {
                if (socket->error() == QAbstractSocket::RemoteHostClosedError)
                    return 0;
                return socket->error() == QAbstractSocket::SocketTimeoutError ? -2 : -1;
            }
        }
        const qint64 n = socket->read(buffer, size);
        return n < 0 ? -1 : int(n);
    }

    std::string errorText() const override { return socket->errorString().toStdString(); }

private:
    bool secure;
    QString peer;
    std::unique_ptr<QTcpSocket> socket;
};

class QtNetwork : public Network {
public:
    bool systemProxy(SystemProxy& proxy) override
    {
        // The http answer wins, and https is asked only when http gives no usable proxy. The host
        // in the URL is a reserved name that merely fills the query.
        for (const char* scheme : {"http", "https"}) {
            const QNetworkProxyQuery query(QUrl(QStringLiteral("%1://example.invalid/").arg(QLatin1String(scheme))));
            for (const QNetworkProxy& p : QNetworkProxyFactory::systemProxyForQuery(query)) {
                // Skips direct connections, SOCKS and other proxy types.
                if (p.type() != QNetworkProxy::HttpProxy || p.hostName().isEmpty())
                    continue;
                proxy.host = p.hostName().toStdString();
                proxy.port = p.port();
                proxy.user = p.user().toStdString();
                proxy.password = p.password().toStdString();
                return true;
            }
        }
        return false;
    }

    std::string localHostName() override { return QHostInfo::localHostName().toStdString(); }

    bool lookup(const std::string& name, std::string& address, int timeoutms) override
    {
        const QString qname = QString::fromStdString(name);
        QHostAddress literal;
        if (literal.setAddress(qname)) {
            if (literal.protocol() != QAbstractSocket::IPv4Protocol)
                return false;
            address = literal.toString().toStdString();
            return true;
        }
        // A lookup cannot be cancelled: one that outlives its time is left to finish alone.
        auto task = std::make_shared<std::packaged_task<std::string()>>([qname] {
            const QHostInfo info = QHostInfo::fromName(qname);
            for (const QHostAddress& a : info.addresses())
                if (a.protocol() == QAbstractSocket::IPv4Protocol)
                    return a.toString().toStdString();
            // An empty string stands for no IPv4 address, and lookup turns it into false.
            return std::string();
        });
        std::future<std::string> answer = task->get_future();
        std::thread([task] { (*task)(); }).detach();
        if (answer.wait_for(std::chrono::milliseconds(timeoutms)) != std::future_status::ready)
            return false;
        address = answer.get();
        return !address.empty();
    }

    std::unique_ptr<NetSocket> newSocket(bool secure, const std::string& peername, const std::string& proxyhost,
                                         int proxyport) override
    {
        return std::make_unique<QtSocket>(secure, peername, proxyhost, proxyport);
    }
};

} // namespace

Network& qtNetwork()
{
    // Created on the first call and kept until the program exits, so callers may hold the
    // reference but must not delete it.
    static QtNetwork network;
    return network;
}

} // namespace kvp
