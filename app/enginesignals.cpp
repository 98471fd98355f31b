#include "app/enginesignals.h"

#include "engine/cinterface.h"
#include "engine/ks3main.h"
#include "engine/safefile.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>

std::atomic<bool> working{false};

namespace {

// TERM, HUP (the terminal closed) or a second interrupt: the program ends at once.
volatile sig_atomic_t quitsignal = 0;
// The status once every output is in place (-1 before): a quit that comes
// while the program ends changes nothing.
std::atomic<int> endstatus{-1};
// The outputs asked for, once the command line is read: a quit names those
// put in place and those left as they were.
std::atomic<const std::vector<namedfile>*> outputsasked{nullptr};

void quittrap(int signal)
{
    // A file not yet in place stays out of place: the status will say the
    // run was cut short.
    refusecommits();
    quitsignal = signal;
}

// The second interrupt quits as TERM does, counted in the handler itself so
// that two close together are never taken for one.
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
    return quitsignal == SIGHUP ? "hung up" : quitsignal == SIGINT ? "interrupted" : "terminated";
}

// Ends the program at once: the files not finished are taken away, and the
// message and the status say which outputs are new (3) or that none is (130).
// With every output already in place the work is done: 0.
[[noreturn]] void quitnow()
{
    static std::atomic<bool> quitting{false};
    if (quitting.exchange(true))
        for (;;)
            pause();
    if (const int ended = endstatus.load(); ended >= 0)
        _exit(ended);
    abandonunfinishedfiles();
    const std::vector<std::string> placed = filesputinplace();
    fprintf(stderr, "\nkestrivale-engine: %s\n", quitreason());
    std::string written, kept;
    const auto add = [](std::string& list, const namedfile& out) {
        list += (list.empty() ? "" : ", ") + std::string(out.option) + " " + out.path;
    };
    if (const std::vector<namedfile>* asked = outputsasked.load())
        for (const namedfile& out : *asked)
            add(std::find(placed.begin(), placed.end(), out.path) != placed.end() ? written : kept, out);
    if (written.empty()) {
        fputs("kestrivale-engine: no file was written; the old ones stay\n", stderr);
        _exit(EXITINTERRUPTED);
    }
    if (kept.empty()) {
        fprintf(stderr, "kestrivale-engine: every output was already written whole: %s\n", written.c_str());
        _exit(0);
    }
    fprintf(stderr, "kestrivale-engine: stopped while the outputs were put in place: written whole: %s; left as they "
                    "were: %s\n",
            written.c_str(), kept.c_str());
    _exit(EXITPARTLYWRITTEN);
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

// In place before the program's own start-up work, the statics of its
// libraries included: a signal at once is still taken as a stop.
__attribute__((constructor(101))) void installhandlersfirst()
{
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
            if (quitsignal)
                quitnow();
            if (ctrlCcount == seen)
                continue;
            seen = ctrlCcount;
            fputs("\nkestrivale-engine: stopping (interrupt again to quit)\n", stderr);
            if (working)
                abortrequest();
        }
    });
    watcher.detach();
}

bool interrupted()
{
    return ctrlCcount > 0;
}

void setoutputsasked(const std::vector<namedfile>* outputs)
{
    outputsasked.store(outputs);
}

void quitifasked()
{
    if (quitsignal)
        quitnow();
}

void settleend(int status)
{
    quitifasked();
    endstatus.store(status);
}

namespace {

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
            else
                raise(e.signal);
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
