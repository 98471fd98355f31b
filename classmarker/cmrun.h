// What a class-marker run leaves: the samples the filter found usable and
// the hand-off record the worker fills for the run's end on the main task.
#pragma once

#include "model/data/dataset.h"

#include <atomic>
#include <cstdint>
#include <string>

class cmdtatype;

// 1 when the sample's column has a usable variance.
extern uint8_t maybeused[MAXMEASURES];

struct thcallenddatatype {
    uint8_t* success = nullptr;
    double* strengths = nullptr;
    uint32_t* winners = nullptr;
    double score = 0.0;
    uint32_t minmarks = 0, maxmarks = 0;
    uint8_t allownegs = 0, allowmultis = 0, stoprefineonok = 0;
    uint8_t didrefine = 0, logused = 0, nasallowed = 0;
    float ceiling = 0, floor = 0, mindiff = 0, minratio = 0;
    cmdtatype* data = nullptr;
    // Not handed to the page: the run failed or was cancelled.
    uint8_t failed = 1;
    // Why a run was refused for what its data leave it (the command line's
    // last line); empty for any other failure.
    std::string refusal;
};
extern thcallenddatatype thcallenddata;

// Why a run whose samples are all of one class (named; empty when none is
// known) cannot be made, and what to do about it. Samples whose names hold
// no '|' all fall into the class NoClass.
std::string singleclassadvice(const std::string& classname);

// Set when the user cancelled the run's editor.
extern std::atomic<char> thtaskcancelled;
