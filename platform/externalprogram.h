// Outside programs the user asked to run (add-ons): started with a program
// and a list of arguments, never through a shell, in a working folder, with
// files on standard input and output. An awaited program runs in a process
// group of its own while a small modal window with one "Stop" button waits
// for it; Stop ends the whole group.
#pragma once

#include <string>
#include <vector>

namespace kvp {

struct ProgramLaunch {
    std::string program;                 // a path, or a name looked up on PATH
    std::vector<std::string> arguments;
    std::string folder;                  // working folder; empty: the current one
    std::string input;                   // file on standard input; empty: nothing to read
    std::string output;                  // file for standard output; empty: the program's own
};

struct ProgramOutcome {
    enum class How { ended, crashed, stopped, notstarted };
    How how = How::notstarted;
    int status = 0;          // exit status; for a crash the signal
    std::string errortail;   // the last lines of standard error (awaited programs)
    long processgroup = 0;   // the group the program ran in; 0 when it did not start
};

// Runs the program and waits for it, handling the window's events at least
// every 0.1 s. With a GUI the wait window shows `text` and a "Stop" button:
// Stop (or closing the window) sends SIGTERM to the program's process group
// and SIGKILL two seconds later to what is left of it, and returns once the
// whole group is gone (at most two seconds after the SIGKILL: a process held
// in the kernel dies as it leaves it).
ProgramOutcome runProgramAndWait(const ProgramLaunch& launch, const std::string& text);

// Starts the program and returns at once; false with the reason when it cannot be started.
bool startProgramDetached(const ProgramLaunch& launch, std::string& why);

} // namespace kvp
