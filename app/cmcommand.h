// The class-marker runs of the command line: the page a run reads, made
// from the switches, and the result files.
#pragma once

#include <string>
#include <vector>

struct CMOptions {
    int analysis = -1;  // answer to the analysis choice, -1 not given
    int code = 0;       // 2 cross-validation, 3 train-and-test
    std::vector<std::string> train;                            // classes that train
    std::vector<std::pair<std::string, std::string>> links;    // X joins Y's run class
    std::string savemarkers, savesamples, saveksc;
    std::string saveksp;  // the window as a project, after the run or as opened
    bool project = false; // the data are a class-marking project
};

// Whether the project asked for, if any, was brought back (else it says so).
bool classmarkerprojectopened(const CMOptions& o);
// Runs the class-marker analysis on the prepared data; the exit status.
int runclassmarker(const CMOptions& o);
// Without a run: the tables of the selected tab and the project; the exit status.
int saveclassmarker(const CMOptions& o);
