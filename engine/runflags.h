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
