// Flags the user interface sets and the engine's loops poll, from any task.
#pragma once

#include <atomic>

// Stop the generation at its next safe point; the next run resumes it.
extern std::atomic<char> abortrequested;
// Abandon the current operation at once.
extern std::atomic<char> faststoprequested;
extern std::atomic<char> Fastabortrequested;
// A stop is under way (the views test it).
extern std::atomic<char> algoisstopping;
// Set by interruptrequest; nothing reads it.
extern std::atomic<char> interruptrequested;
// The graph-window entry points act only while it is set.
extern std::atomic<char> GUIenabled;

// A fast stop or an abandon is pending: work under way may be cut short.
// Every poll of the engine's loops asks here.
bool stoppending();

// Told of every poll before it is answered: a test requests a stop at any
// poll it chooses. A point only tests replace; the default does nothing.
class StopPolls {
public:
    virtual ~StopPolls() = default;
    virtual void polled() {}
};
void setstoppolls(StopPolls* polls);
