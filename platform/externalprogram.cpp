#include "platform/externalprogram.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QStringList>
#include <QThread>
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
constexpr qint64 kGraceMs = 2000;  // from SIGTERM to SIGKILL, and the most Stop waits after it
constexpr unsigned long kIdleMs = 10;  // between looks at a group whose program has ended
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

// Whether nothing of the group is left, not even a zombie: one call, atomic
// over the group, so that a member forked meanwhile cannot slip past it.
bool groupgone(pid_t group) { return group <= 0 || (kill(-group, 0) != 0 && errno == ESRCH); }

// Whether a member of the group still runs; zombies do not count (orphans
// wait for a reaper, and where nothing reaps they stay). A walk of /proc:
// it can miss a child forked while it reads, so it is trusted only once the
// group was sent SIGKILL, after which none of it can fork.
bool memberruns(pid_t group)
{
    DIR* proc = opendir("/proc");
    if (!proc)
        return true;
    bool runs = false;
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
            runs = true;
            break;
        }
    }
    closedir(proc);
    return runs;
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
    QElapsedTimer sincestop, sincekill;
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
        if (!stopping) {
            if (finished)
                break;
            continue;
        }
        // A stopped program is waited for until its whole group is gone.
        if (finished && (groupgone(group) || (killed && !memberruns(group))))
            break;
        // SIGKILL after the grace, or once the program has ended and nothing
        // of the group seems to run (zombies no reaper takes): then it only
        // ends what the walk might have missed, and makes the next walk sure.
        if (!killed && (sincestop.elapsed() >= kGraceMs || (finished && !memberruns(group)))) {
            killed = true;
            sincekill.start();
        }
        if (killed) {
            // A member held in the kernel dies as it leaves it: Stop does not wait longer for it.
            if (sincekill.elapsed() >= kGraceMs)
                break;
            kill(-group, SIGKILL);
        }
        if (finished)
            QThread::msleep(kIdleMs);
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
