// The signals of kestrivale-engine. While data are read or a run goes on,
// the first interrupt asks the engine to stop at its next safe point; any
// other time it is only counted. A second one, TERM or HUP ends the program at
// once, taking away files it had not finished writing: the status and the
// message say which outputs are new (3) or that none is (130); with every
// file a finished run writes already in place the work was done (0); a work
// that had failed keeps its status. A reader of the standard output that
// goes away is no reason to stop. The handlers are in place before the
// program's own start-up work, and a standard descriptor the program was
// started without is given /dev/null before any file is opened.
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
// The command line, once read: a quit names the outputs it asks for.
void setcommandline(const Options* o);
// The work failed or was refused with that status (0 changes nothing): a
// quit that comes later ends with it (one that came before ends as a quit).
void notefailure(int status);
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
// TERM or HUP (raised), PIPE (the reader of the standard output goes away)
// or NOMEM (memory ran short: noted as a failed table the work could do
// without is noted). A stop is so tried at an exact moment rather than after
// a guessed time: a first INT returns once the work has been asked to stop.
void armtestsignal();
// The log holds that many lines, as the --log file has them.
void loglines(size_t lines);
