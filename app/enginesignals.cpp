#include "app/enginesignals.h"

#include "engine/cinterface.h"
#include "engine/ks3main.h"
#include "engine/kvalloc.h"
#include "engine/safefile.h"
#include "model/instance/params.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>

std::atomic<bool> working{false};

namespace {

// Whether the watcher thread runs, and the interrupts it has acted on.
std::atomic<bool> watching{false};
std::atomic<int> watchedinterrupts{0};

// TERM, HUP (the terminal closed) or a second interrupt: the program ends at
// once. Written in a handler, read by the watcher thread.
std::atomic<int> quitsignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler writes it");
// The status once every output is in place (-1 before): a quit that comes
// while the program ends changes nothing.
std::atomic<int> endstatus{-1};
// The status of a work that failed or was refused (0 before): a quit keeps it.
std::atomic<int> failedstatus{0};
// The command line, once read: a quit names the outputs put in place and
// those left as they were.
std::atomic<const Options*> commandline{nullptr};

void quittrap(int signal)
{
    // A file not yet in place stays out of place: the status will say the
    // run was cut short.
    refusecommits();
    quitsignal.store(signal);
}

// The second interrupt quits as TERM does, counted in the handler itself by
// an atomic add, so that two close together, even taken by two threads at
// once, are never taken for one.
struct SecondInterruptQuits : InterruptHooks {
    void interrupted(int count) override
    {
        if (count >= 2)
            quittrap(SIGINT);
    }
};
constinit SecondInterruptQuits secondinterruptquits;

const char* quitreason()
{
    const int signal = quitsignal.load();
    return signal == SIGHUP ? "hung up" : signal == SIGINT ? "interrupted" : "terminated";
}

// The files a finished run writes: the outputs asked for and the parameter
// file the run makes (the default one, when it does not exist yet).
std::vector<namedfile> fileswritten(const Options& o)
{
    std::vector<namedfile> files = o.outputs;
    if (!o.norun)
        if (const std::string made = paramfiletomake(); !made.empty())
            files.push_back({made == o.paramfile ? "-f" : "the parameter file", made});
    return files;
}

// Ends the program at once: the files not finished are taken away, and the
// message and the status say which outputs are new (3) or that none is (130).
// With every output already in place the work is done: 0. A work that had
// failed ends with its own status all the same.
[[noreturn]] void quitnow()
{
    static std::atomic<bool> quitting{false};
    if (quitting.exchange(true))
        for (;;)
            pause();
    if (const int ended = endstatus.load(); ended >= 0)
        _exit(ended);
    abandonunfinishedfiles();
    std::vector<std::string> placed = filesputinplace();
    fprintf(stderr, "\nkestrivale-engine: %s\n", quitreason());
    std::string written, kept;
    const auto add = [](std::string& list, const namedfile& out) {
        list += (list.empty() ? "" : ", ") + std::string(out.option) + " " + out.path;
    };
    // Each file put in place counts for one output: a device named twice was
    // written through for each.
    if (const Options* o = commandline.load())
        for (const namedfile& out : fileswritten(*o)) {
            const auto at = std::find(placed.begin(), placed.end(), out.path);
            add(at != placed.end() ? written : kept, out);
            if (at != placed.end())
                placed.erase(at);
        }
    const int failed = failedstatus.load();
    if (written.empty()) {
        fputs("kestrivale-engine: no file was written; the old ones stay\n", stderr);
        _exit(failed ? failed : EXITINTERRUPTED);
    }
    if (kept.empty()) {
        fprintf(stderr, failed ? "kestrivale-engine: written whole: %s\n"
                               : "kestrivale-engine: every output was already written whole: %s\n",
                written.c_str());
        _exit(failed);
    }
    fprintf(stderr, "kestrivale-engine: stopped while the outputs were put in place: written whole: %s; left as they "
                    "were: %s\n",
            written.c_str(), kept.c_str());
    _exit(failed ? failed : EXITPARTLYWRITTEN);
}

// The handlers that only note a signal: INT through the engine's own trap,
// TERM and HUP here. A reader of the log that goes away (a pager quit, `|
// head`) is no reason to stop: writing to it fails, the run goes on. A file
// grown past the size limit fails its write and is told as any failed write
// is, instead of the signal ending the program mid-file.
void installhandlers()
{
    setinterrupthooks(&secondinterruptquits);
    installctrlCtrap();
    struct sigaction sa = {};
    sa.sa_handler = quittrap;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
    signal(SIGPIPE, SIG_IGN);
    signal(SIGXFSZ, SIG_IGN);
}

// A standard descriptor (0, 1 or 2) the program was started without is
// given /dev/null, so that no file the program opens takes its place: the
// log would go into --log twice, a message for the standard error into a file.
void fillstandarddescriptors()
{
    for (int fd = 0; fd <= 2; ++fd)
        if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
            const int null = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
            if (null >= 0 && null != fd) {
                dup2(null, fd);
                close(null);
            }
        }
}

// In place before the program's own start-up work, the statics of its
// libraries included: a signal at once is still taken as a stop, and no file
// opened takes a standard descriptor's place.
__attribute__((constructor(101))) void installhandlersfirst()
{
    fillstandarddescriptors();
    installhandlers();
}

} // namespace

void watchinterrupts()
{
    installhandlers();
    static std::thread watcher([] {
        int seen = 0;
        for (;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (quitsignal.load())
                quitnow();
            const int count = ctrlCcount.load();
            if (count == seen)
                continue;
            seen = count;
            fputs("\nkestrivale-engine: stopping (interrupt again to quit)\n", stderr);
            if (working)
                abortrequest();
            watchedinterrupts.store(count);
        }
    });
    watching.store(true);
    watcher.detach();
}

bool interrupted()
{
    return ctrlCcount.load() > 0;
}

void setcommandline(const Options* o)
{
    commandline.store(o);
}

void notefailure(int status)
{
    // A failure that follows a quit may be the quit's own doing.
    if (status != 0 && !quitsignal.load())
        failedstatus.store(status);
}

void quitifasked()
{
    if (quitsignal.load())
        quitnow();
}

void settleend(int status)
{
    quitifasked();
    endstatus.store(status);
}

namespace {

// The test knob's event of memory running short, beside the signals.
constexpr int SHORTMEMORY = -1;

// The test knob's events (armtestsignal).
struct TestEvent {
    enum class At { start, line, placed } at = At::start;
    size_t count = 0;
    int signal = 0;
    std::atomic<bool> done{false};
};
std::vector<TestEvent>* testevents = nullptr;

void closestandardoutput()
{
    fflush(stdout);
    int ends[2];
    if (pipe(ends) != 0)
        return;
    close(ends[0]);
    dup2(ends[1], 1);
    close(ends[1]);
}

void dotestevents(TestEvent::At at, size_t count)
{
    if (!testevents)
        return;
    for (TestEvent& e : *testevents)
        if (e.signal && e.at == at && e.count <= count && !e.done.exchange(true)) {
            if (e.signal == SIGPIPE)
                closestandardoutput();
            else if (e.signal == SHORTMEMORY)
                kv_memoryranout = true;
            else
                raise(e.signal);
            // The test's first interrupt has asked the work to stop before the
            // work goes on: the watcher's pace is no race against what the test
            // interrupts. A quit ends the program without the watcher's help.
            if (e.signal == SIGINT)
                while (watching.load() && !quitsignal.load() && watchedinterrupts.load() < ctrlCcount.load())
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
}

} // namespace

void armtestsignal()
{
    const char* knob = getenv("KESTRIVALE_ENGINE_TEST_SIGNAL");
    if (!knob)
        return;
    static std::vector<TestEvent> events(std::count(knob, knob + strlen(knob), ',') + 1);
    size_t n = 0;
    for (const std::string& item : splitlist(knob)) {
        const size_t colon = item.find(':');
        const std::string moment = item.substr(0, colon), name = colon == std::string::npos ? "" : item.substr(colon + 1);
        const int sig = name == "INT" ? SIGINT : name == "TERM" ? SIGTERM : name == "HUP" ? SIGHUP
                        : name == "PIPE"                      ? SIGPIPE
                        : name == "NOMEM"                     ? SHORTMEMORY
                                                              : 0;
        TestEvent& e = events[n];
        const auto counted = [&](const char* word, TestEvent::At at) {
            if (moment.rfind(word, 0) != 0)
                return false;
            e.at = at;
            e.count = size_t(strtoul(moment.c_str() + strlen(word), nullptr, 10));
            return true;
        };
        if (sig && (moment == "start" || counted("line", TestEvent::At::line) ||
                    counted("placed", TestEvent::At::placed))) {
            if (moment == "start")
                e.at = TestEvent::At::start, e.count = 0;
            e.signal = sig;
            ++n;
        }
    }
    testevents = &events;
    static struct : PlacedOutputs {
        void placed(size_t count) override { dotestevents(TestEvent::At::placed, count); }
    } placed;
    setplacedoutputs(&placed);
    dotestevents(TestEvent::At::start, 0);
}

void loglines(size_t lines)
{
    dotestevents(TestEvent::At::line, lines);
}
