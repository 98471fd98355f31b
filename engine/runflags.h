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
// Test seam: when positive, every stoppending() counts it down, and the
// call that brings it to 0 requests a stop as an interrupt does.
extern std::atomic<long> stoppending_countdown;
