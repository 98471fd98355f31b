// The signals of kestrivale-engine. While data are read or a run goes on,
// the first interrupt asks the engine to stop at its next safe point; any
// other time it is only counted. A second one, TERM or HUP ends the program at
// once, taking away files it had not finished writing: the status and the
// message say which outputs are new (3) or that none is (130); with every
// output already in place the work was done (0). A reader of the standard
// output that goes away is no reason to stop. The handlers are in place
// before the program's own start-up work.
#pragma once

#include "app/engineswitches.h"

#include <atomic>
#include <cstddef>
#include <vector>

// Set while data are read or a run goes on.
extern std::atomic<bool> working;

// The watcher that acts on what the handlers noted; before any work.
void watchinterrupts();
// Whether an interrupt came.
bool interrupted();
// The outputs asked for, once the command line is read: a quit names them.
void setoutputsasked(const std::vector<namedfile>* outputs);
// Ends at once when a quit was asked for; else the status is final, and a
// quit that comes later changes nothing.
void settleend(int status);
// Ends at once when a quit was asked for: before telling a failure that the
// quit itself may have caused (the files it takes away).
void quitifasked();

// The program's one test knob, KESTRIVALE_ENGINE_TEST_SIGNAL: a list of
// MOMENT:SIGNAL events, comma-separated, each done once in the order given.
// MOMENT is "start" (once the handlers are in place), "lineN" (once the log
// holds N lines) or "placedN" (once N outputs are in place); SIGNAL is INT,
// TERM or HUP (raised) or PIPE (the reader of the standard output goes away).
// A stop is so tried at an exact moment rather than after a guessed time.
void armtestsignal();
// The log holds that many lines, as the --log file has them.
void loglines(size_t lines);
