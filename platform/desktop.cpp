#include "platform/desktop.h"

#include "platform/service.h"

#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QShortcut>
#include <QStandardPaths>
#include <QTextBrowser>
#include <QUrl>
#include <QWindow>

#ifdef KV_HAVE_DBUS
#include <QDBusConnection>
#include <QDBusMessage>
#endif

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace kvp {

namespace {

QString qs(const std::string& s) { return QString::fromUtf8(s.c_str()); }

// The freedesktop file-manager interface; false when no file manager answered.
bool filemanager(const char* method, const std::string& path)
{
#ifdef KV_HAVE_DBUS
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QString::fromLatin1(method));
    call << QStringList{QUrl::fromLocalFile(qs(path)).toString()} << QString();
    const QDBusMessage reply = bus.call(call, QDBus::Block, 3000);
    return reply.type() == QDBusMessage::ReplyMessage;
#else
    (void)method, (void)path;
    return false;
#endif
}

// The desktop's opener (empty when there is none) and the environment it
// starts with, taken on the caller's thread: the thread that starts it then
// reads no variable another thread may be changing meanwhile.
struct Opener {
    std::string path;
    std::vector<std::string> environment;
};

Opener findopener()
{
    Opener opener{QStandardPaths::findExecutable(QStringLiteral("xdg-open")).toStdString(), {}};
    if (!opener.path.empty())
        for (char** e = environ; *e; ++e)
            opener.environment.emplace_back(*e);
    return opener;
}

// Opens the folder with the desktop's opener and waits for its verdict, however
// long it takes (one that falls back to the browsers gives up after seconds).
// False when there is no opener or it reports failure. The opener and what it
// starts outlive the program.
bool openfolder(const Opener& opener, const std::string& folder)
{
    if (opener.path.empty())
        return false;
    std::string program = opener.path, target = folder;
    char* argv[] = {program.data(), target.data(), nullptr};
    std::vector<char*> envp;
    for (const std::string& e : opener.environment)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawn(&child, argv[0], nullptr, nullptr, argv, envp.data()) != 0)
        return false;
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The file manager, else the opener, on a thread of its own: the window goes
// on while they work, and failed runs there once neither showed the folder.
void showapart(const char* method, const std::string& path, const std::string& folder, std::function<void()> failed)
{
    std::thread([=, opener = findopener(), failed = std::move(failed)] {
        if (!filemanager(method, path) && !openfolder(opener, folder) && failed)
            failed();
    }).detach();
}
class QtDesktop : public Desktop {
public:
    void beep() override
    {
        if (QApplication::instance())
            QApplication::beep();
    }

    void showItem(const std::string& path, std::function<void()> failed) override
    {
        showapart("ShowItems", path, QFileInfo(qs(path)).absolutePath().toUtf8().toStdString(), std::move(failed));
    }

    void showFolder(const std::string& path, std::function<void()> failed) override
    {
        showapart("ShowFolders", path, path, std::move(failed));
    }

    bool startCopy() override { return QProcess::startDetached(QCoreApplication::applicationFilePath(), {}); }
};

using DesktopService = Service<Desktop, QtDesktop>;

// The help's browser with a Close of its own below the page: Escape and
// Ctrl+W close it too, and without a window manager the button is the way out.
class HelpBrowser : public QTextBrowser {
public:
    HelpBrowser()
    {
        close = new QPushButton(QStringLiteral("Close"), this);
        close->setObjectName(QStringLiteral("HelpClose"));
        close->setAutoDefault(false);
        QObject::connect(close, &QPushButton::clicked, this, &QWidget::close);
        for (const QKeySequence& k : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
            auto* s = new QShortcut(k, this);
            s->setContext(Qt::WindowShortcut);
            QObject::connect(s, &QShortcut::activated, this, &QWidget::close);
        }
        setViewportMargins(0, 0, 0, close->sizeHint().height() + 8);
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QTextBrowser::resizeEvent(event);
        const QSize s = close->sizeHint();
        close->setGeometry(width() - s.width() - 8, height() - s.height() - 4, s.width(), s.height());
    }

private:
    QPushButton* close = nullptr;
};

class HelpWindow : public HelpViewer {
public:
    void showPage(const std::string& folder, const std::string& page, const std::string& anchor) override
    {
        QTextBrowser* b = browser(folder);
        QUrl url = QUrl::fromLocalFile(qs(page));
        if (!anchor.empty())
            url.setFragment(qs(anchor));
        b->setSource(url);
        raise(b);
    }

    void showNotice(const std::string& folder, const std::string& text) override
    {
        QTextBrowser* b = browser(folder);
        const QString index = QUrl::fromLocalFile(qs(folder + "index.htm")).toString();
        b->setHtml(QStringLiteral("<p>%1</p><p><a href=\"%2\">Help index</a></p>")
                       .arg(qs(text).toHtmlEscaped(), index.toHtmlEscaped()));
        raise(b);
    }

private:
    QTextBrowser* browser(const std::string& folder)
    {
        if (!window) {
            window = new HelpBrowser();
            window->setObjectName(QStringLiteral("HelpWindow"));
            window->setWindowTitle(QStringLiteral("Kestrivale Help"));
            // Web links go to the browser; the help's own pages stay here.
            window->setOpenExternalLinks(true);
            window->resize(720, 560);
        }
        window->setSearchPaths({qs(folder)});
        return window;
    }

    static void raise(QTextBrowser* b)
    {
        // A modal window (the welcome window) blocks every other one: the help
        // it opens is its own child, so its page, Close and keys still work.
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == b)
            modal = nullptr;
        b->winId();
        if (QWindow* w = b->windowHandle())
            w->setTransientParent(modal ? modal->windowHandle() : nullptr);
        b->show();
        b->raise();
        b->activateWindow();
    }

    QPointer<QTextBrowser> window;
};

using HelpService = Service<HelpViewer, HelpWindow>;

// Seconds since the system started.
double uptime()
{
    timespec t{};
    clock_gettime(CLOCK_BOOTTIME, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

} // namespace

Desktop& systemDesktop() { return DesktopService::system(); }
void setDesktop(Desktop* d) { DesktopService::set(d); }
Desktop& desktop() { return DesktopService::get(); }

HelpViewer& systemHelpViewer() { return HelpService::system(); }
void setHelpViewer(HelpViewer* v) { HelpService::set(v); }
HelpViewer& helpViewer() { return HelpService::get(); }

bool processinfo(ProcessInfo& info)
{
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || self.empty())
        return false;
    info.path = self.string();
    info.name = self.filename().string();
    info.pid = long(getpid());
    const double up = uptime();
    info.systemticks = uint32_t(up * 60.0);
    // Field 22 of /proc/self/stat: the start time in clock ticks after boot.
    info.launchedticks = 0;
    if (FILE* f = fopen("/proc/self/stat", "r")) {
        char buffer[1024] = "";
        const size_t n = fread(buffer, 1, sizeof buffer - 1, f);
        fclose(f);
        buffer[n] = 0;
        const char* p = strrchr(buffer, ')');
        unsigned long long start = 0;
        if (p && sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %*u %*u %*d %*d %*d %*d %*d %*d %llu",
                        &start) == 1) {
            const double started = double(start) / double(sysconf(_SC_CLK_TCK));
            if (up > started)
                info.launchedticks = uint32_t((up - started) * 60.0);
        }
    }
    return true;
}

std::string fileurl(const std::string& path, const std::string& fragment)
{
    QUrl url = QUrl::fromLocalFile(qs(path));
    if (!fragment.empty())
        url.setFragment(qs(fragment));
    return url.toString(QUrl::FullyEncoded).toUtf8().toStdString();
}

} // namespace kvp
