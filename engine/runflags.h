// Flags the user interface sets and the engine's loops poll, from any task.
#pragma once

#include <atomic>

// Stop the generation at its next safe point; the next run resumes it.
extern std::atomic<char> abortrequested;
// Abandon the current operation at once.
extern std::atomic<char> faststoprequested;
extern std::atomic<char> Fastabortrequested;
