#include "platform/externalprogram.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <csignal>
#include <memory>
#include <sys/types.h>
#include <unistd.h>

namespace kvp {

namespace {

constexpr int kPollMs = 50;        // the window's events are handled at least this often
constexpr qint64 kGraceMs = 2000;  // from SIGTERM to SIGKILL
constexpr size_t kTailBytes = 2048;

QString qs(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

void prepare(QProcess& p, const ProgramLaunch& l)
{
    p.setProgram(qs(l.program));
    QStringList args;
    for (const std::string& a : l.arguments)
        args << qs(a);
    p.setArguments(args);
    if (!l.folder.empty())
        p.setWorkingDirectory(qs(l.folder));
    p.setStandardInputFile(l.input.empty() ? QProcess::nullDevice() : qs(l.input));
    if (!l.output.empty())
        p.setStandardOutputFile(qs(l.output));
}

// Whether a process of the group still lives. Its dead members stay as
// zombies until reaped (orphans by init, at its own pace): they do not count.
bool groupalive(pid_t group)
{
    if (group <= 0 || (kill(-group, 0) != 0 && errno != EPERM))
        return false;
    DIR* proc = opendir("/proc");
    if (!proc)
        return true;
    bool alive = false;
    while (dirent* e = readdir(proc)) {
        if (e->d_name[0] < '0' || e->d_name[0] > '9')
            continue;
        char path[300], line[512];
        snprintf(path, sizeof path, "/proc/%s/stat", e->d_name);
        FILE* f = fopen(path, "r");
        if (!f)
            continue;
        const size_t n = fread(line, 1, sizeof line - 1, f);
        fclose(f);
        line[n] = 0;
        // "pid (name) state ppid pgrp ...": the name may hold anything but ends at the last ')'.
        const char* close = strrchr(line, ')');
        char state = 0;
        int parent = 0, pgrp = 0;
        if (close && sscanf(close + 1, " %c %d %d", &state, &parent, &pgrp) == 3 && pgrp == group && state != 'Z' &&
            state != 'X') {
            alive = true;
            break;
        }
    }
    closedir(proc);
    return alive;
}

// The wait window: a line of text and one button.
class WaitWindow : public QDialog {
public:
    explicit WaitWindow(const std::string& text)
    {
        setObjectName("externalprogramwait");
        setWindowTitle("External Program");
        setWindowModality(Qt::ApplicationModal);
        auto* layout = new QVBoxLayout(this);
        auto* label = new QLabel(qs(text), this);
        label->setWordWrap(true);
        layout->addWidget(label);
        auto* stop = new QPushButton("Stop", this);
        stop->setObjectName("stopButton");
        stop->setToolTip("Stop the external program");
        layout->addWidget(stop, 0, Qt::AlignRight);
        connect(stop, &QPushButton::clicked, this, [this] { stoprequested = true; });
        setMinimumWidth(360);
    }
    // Esc and the close box stop the program as the button does.
    void reject() override { stoprequested = true; }
    bool stoprequested = false;
};

} // namespace

ProgramOutcome runProgramAndWait(const ProgramLaunch& launch, const std::string& text)
{
    ProgramOutcome outcome;
    QProcess p;
    prepare(p, launch);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    // Its own process group, so that Stop reaches whatever it started.
    p.setChildProcessModifier([] { setpgid(0, 0); });
    p.start();
    if (!p.waitForStarted(-1)) {
        outcome.how = ProgramOutcome::How::notstarted;
        return outcome;
    }
    const pid_t group = pid_t(p.processId());
    outcome.processgroup = long(group);

    std::unique_ptr<WaitWindow> window;
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        window = std::make_unique<WaitWindow>(text);
        window->show();
        window->raise();
        window->activateWindow();
    }
    std::string errors;
    const auto keeptail = [&] {
        const QByteArray more = p.readAllStandardError();
        errors.append(more.constData(), size_t(more.size()));
        if (errors.size() > 2 * kTailBytes)
            errors.erase(0, errors.size() - kTailBytes);
    };
    bool stopping = false, killed = false;
    QElapsedTimer sincestop;
    for (;;) {
        const bool finished = p.state() == QProcess::NotRunning || p.waitForFinished(kPollMs);
        keeptail();
        if (window)
            QCoreApplication::processEvents(QEventLoop::AllEvents, kPollMs);
        if (!stopping && window && window->stoprequested) {
            stopping = true;
            sincestop.start();
            kill(-group, SIGTERM);
        }
        if (stopping && !killed && sincestop.elapsed() >= kGraceMs && groupalive(group)) {
            killed = true;
            kill(-group, SIGKILL);
        }
        // A stopped program is waited for until its whole group is gone.
        if (finished && (!stopping || !groupalive(group) || killed))
            break;
    }
    if (window)
        window->hide();
    keeptail();
    if (errors.size() > kTailBytes) {
        errors.erase(0, errors.size() - kTailBytes);
        const size_t lf = errors.find('\n');
        if (lf != std::string::npos)
            errors.erase(0, lf + 1);
    }
    while (!errors.empty() && (errors.back() == '\n' || errors.back() == '\r'))
        errors.pop_back();
    outcome.errortail = errors;
    if (stopping) {
        outcome.how = ProgramOutcome::How::stopped;
    } else if (p.exitStatus() == QProcess::CrashExit) {
        outcome.how = ProgramOutcome::How::crashed;
        outcome.status = p.exitCode();
    } else {
        outcome.how = ProgramOutcome::How::ended;
        outcome.status = p.exitCode();
    }
    return outcome;
}

bool startProgramDetached(const ProgramLaunch& launch, std::string& why)
{
    QProcess p;
    prepare(p, launch);
    qint64 pid = 0;
    if (!p.startDetached(&pid)) {
        why = p.errorString().toStdString();
        return false;
    }
    return true;
}

} // namespace kvp
