// The dataset filter on the command line: a scenario's steps over one
// dataset file, their counts printed, and the filtered text written.
#pragma once

#include <string>

// Runs the scenario over the data; out empty: nothing written. The exit
// status: 0 done, 1 a file unreadable, a scenario not loaded whole, no gene
// left or the output not written, or the non-zero status `stopped` gives
// before the output is written (then nothing is written).
int runfiltercommand(const std::string& scenario, const std::string& data, const std::string& out,
                     int (*stopped)());
