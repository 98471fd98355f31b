// The command line of kestrivale-engine: one table of switches, from which
// the help, the parser and each mode's checks are drawn, and the checks of
// the outputs it names, all before any work.
#pragma once

#include "app/cmcommand.h"

#include <cstdint>
#include <string>
#include <vector>

// The exit statuses (the help's last lines say what each means).
constexpr int EXITFAILED = 1;
constexpr int EXITREFUSED = 2;
// Stopped by a signal while the outputs were put in place: some are new.
constexpr int EXITPARTLYWRITTEN = 3;
constexpr int EXITINTERRUPTED = 130;

struct Switch;

// An output as named on the command line.
struct namedfile {
    const char* option;
    std::string path;
};

struct Options {
    std::vector<std::string> engineargs;
    std::string data, savesolution, saveksg, logfile;
    std::string filter, savefiltered;
    std::string paramfile, statsfile, weightedfile;
    bool random = false, norun = false;
    int clusters = 0;
    uint32_t population = 16;  // the population size -p gives (0: 16)
    int yes = -1;   // --yes 1, --no 0, neither -1
    int menu = -1;  // --menu given
    CMOptions cm;
    std::vector<std::string> merge;
    std::string savemerged;
    std::vector<const Switch*> given;  // in the order given
    std::vector<namedfile> outputs;    // the output switches given, in order
};

enum class Mode { none, filter, merge, classmarker, clustering };

// Reads the command line into o and checks it, with the mode it chooses:
// -1 when it is sound, else the status to end with (0 after the help, 2
// refused, its one line written).
int takecommandline(int argc, char** argv, Options& o, Mode& mode);

// The filter's own checks of its output against its inputs, then those of
// every output; an empty text when all are sound.
std::string checkfilteroutputs(const Options& o);

// Writes the refusal's one line; the status 2.
int refuse(const std::string& text);

// The names of a comma-separated list, empty ones left out.
std::vector<std::string> splitlist(const std::string& list);
