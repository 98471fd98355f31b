/*
 * Lets a later start hand its request to the program already running for the same user, display
 * and settings folder, through a local socket whose path is computed from those. The starting
 * program calls send(), which writes the request and disconnects; in the running one listen() has
 * connected accept(), which gathers bytes until that disconnect and passes them to the handler
 * once. Both ends compute socketPath() for themselves, so they meet only while their environments
 * agree. The second half turns SIGTERM into a byte on a socket pair, which a notifier reads in the
 * event loop before calling the stored function.
 */
#include "platform/instance.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <cstdlib>
#include <sys/socket.h>
#include <unistd.h>

namespace kvp {

namespace {

// The peer of a connected local socket is this user.
bool sameuser(qintptr descriptor)
{
    // The kernel, not the peer, supplies these credentials. A failed query counts as another user.
    struct ucred cred = {};
    socklen_t length = sizeof cred;
    if (getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0)
        return false;
    return cred.uid == getuid();
}

} // namespace

struct InstanceLink::Impl {
    QLocalServer server;
    Handler handler;

    void accept()
    {
        while (QLocalSocket* peer = server.nextPendingConnection()) {
            QObject::connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            if (!sameuser(peer->socketDescriptor())) {
                peer->abort();
                handler(std::string(), false, true);
                continue;
            }
            // Shared pointers, because the callbacks below run after accept() has returned and
            // must see the same buffer and flag.
            auto received = std::make_shared<std::string>();
            auto done = std::make_shared<bool>(false);
            // Overflow, disconnect and timeout all end here, and whichever comes first wins. The
            // flag is set before abort() because abort() emits disconnected, whose callback would
            // otherwise finish the request a second time.
            auto finish = [this, peer, received, done](bool overflow) {
                if (*done)
                    return;
                *done = true;
                const std::string bytes = *received;
                peer->abort();
                handler(bytes, overflow, false);
            };
            QObject::connect(peer, &QLocalSocket::readyRead, [peer, received, finish] {
                // A request of exactly 65536 bytes passes; one byte more is cut back to 65536 here
                // and reported as overflow.
                const QByteArray chunk = peer->readAll();
                received->append(chunk.constData(), size_t(chunk.size()));
                if (received->size() > kMaxRequest) {
                    received->resize(kMaxRequest);
                    finish(true);
                }
            });
            QObject::connect(peer, &QLocalSocket::disconnected, [peer, received, done, finish] {
                if (*done)
                    return;
                // The peer's disconnect is the end mark of a request: it carries no length or
                // terminator, so whatever is still buffered belongs to it.
                const QByteArray rest = peer->readAll();
                received->append(rest.constData(), size_t(rest.size()));
                finish(received->size() > kMaxRequest);
            });
            // A peer that never finishes is cut off.
            QTimer::singleShot(5000, peer, [peer, finish] {
                if (peer->state() != QLocalSocket::UnconnectedState)
                    finish(false);
            });
        }
    }
};

InstanceLink::InstanceLink() : d(new Impl) {}

InstanceLink::~InstanceLink()
{
    d->server.close();
    delete d;
}

std::string InstanceLink::displayName()
{
    for (const char* name : {"WAYLAND_DISPLAY", "DISPLAY"})
        if (const char* v = getenv(name); v && *v)
            return v;
    return {};
}

std::string InstanceLink::socketPath()
{
    std::string settings;
    if (const char* config = getenv("XDG_CONFIG_HOME"); config && *config)
        settings = config;
    else if (const char* home = getenv("HOME"))
        settings = std::string(home) + "/.config";
    // A short fixed-size key: a local socket's path is limited to about a hundred bytes.
    const std::string key = displayName() + '\n' + settings;
    // Each byte is xored in and the result multiplied by the FNV prime, wrapping at 64 bits. A
    // change to the key or to these constants changes the path, and starts of differing builds
    // would no longer find each other.
    uint64_t hash = 1469598103934665603ull;
    for (unsigned char c : key)
        hash = (hash ^ c) * 1099511628211ull;
    // 11 characters of prefix, 16 hex digits and 5 of suffix make 32, plus the terminator: 33 of
    // the 40 bytes.
    char name[40];
    snprintf(name, sizeof name, "kestrivale-%016llx.sock", static_cast<unsigned long long>(hash));
    const char* runtime = getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime)
        return std::string(runtime) + "/" + name;
    return "/tmp/kestrivale-" + std::to_string(getuid()) + "-" + name;
}

bool InstanceLink::listen(Handler handler, std::string* error)
{
    d->handler = std::move(handler);
    const QString path = QString::fromUtf8(socketPath().c_str());
    d->server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!d->server.listen(path)) {
        if (d->server.serverError() != QAbstractSocket::AddressInUseError) {
            if (error)
                *error = d->server.errorString().toUtf8().toStdString();
            return false;
        }
        // The path is taken, but perhaps only by a leftover file, so a connection attempt tells
        // whether somebody still listens. Removing the file without asking would cut a running
        // program off from later starts.
        QLocalSocket probe;
        probe.connectToServer(path);
        if (probe.waitForConnected(500)) {
            probe.abort();
            if (error)
                *error = "another Kestrivale is running";
            return false;
        }
        // Left by a program that did not end cleanly.
        QLocalServer::removeServer(path);
        if (!d->server.listen(path)) {
            if (error)
                *error = d->server.errorString().toUtf8().toStdString();
            return false;
        }
    }
    QObject::connect(&d->server, &QLocalServer::newConnection, [this] { d->accept(); });
    return true;
}

bool InstanceLink::send(const std::string& bytes, int timeoutms)
{
    QLocalSocket socket;
    socket.connectToServer(QString::fromUtf8(socketPath().c_str()));
    if (!socket.waitForConnected(timeoutms))
        return false;
    const QByteArray data(bytes.data(), qsizetype(bytes.size()));
    qint64 written = 0;
    while (written < data.size()) {
        const qint64 n = socket.write(data.constData() + written, data.size() - written);
        if (n < 0)
            return false;
        written += n;
        // A false return with nothing left to write means the data had already gone out, so only
        // unsent bytes count as failure.
        if (!socket.waitForBytesWritten(timeoutms) && socket.bytesToWrite() > 0)
            return false;
    }
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutms);
    return true;
}

namespace {

int signalpipe[2] = {-1, -1};
std::function<void()> terminatefn;

void onsignal(int)
{
    const char byte = 1;
    // Nothing else is safe in a signal handler.
    [[maybe_unused]] const ssize_t n = write(signalpipe[1], &byte, 1);
}

} // namespace

void onTerminate(std::function<void()> fn)
{
    // A later call replaces the function; the socket pair and signal handler are set up once.
    terminatefn = std::move(fn);
    if (signalpipe[0] >= 0)
        return;
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, signalpipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(signalpipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
        char byte;
        [[maybe_unused]] const ssize_t n = read(signalpipe[0], &byte, 1);
        if (terminatefn)
            terminatefn();
    });
    // Installed last, so that onsignal() has an open descriptor to write to. SA_RESTART lets
    // interrupted system calls resume.
    struct sigaction action = {};
    action.sa_handler = onsignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
}

void armTestSignal()
{
    const char* knob = getenv("KESTRIVALE_TEST_SIGNAL");
    const std::string text = knob ? knob : "";
    if (text.rfind("TERM@", 0) != 0 || !QCoreApplication::instance())
        return;
    class Watcher : public QObject {
    public:
        explicit Watcher(QString name) : QObject(QCoreApplication::instance()), window(std::move(name)) {}
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Show && watched->isWidgetType() && watched->objectName() == window) {
                // Removed first so the signal is raised once. With onTerminate() set up, raise()
                // just queues a byte and the function runs later from the event loop.
                QCoreApplication::instance()->removeEventFilter(this);
                raise(SIGTERM);
            }
            return false;
        }

    private:
        const QString window;
    };
    QCoreApplication::instance()->installEventFilter(new Watcher(QString::fromUtf8(text.substr(5).c_str())));
}

} // namespace kvp
